#!/bin/sh
# One end-to-end run, inside the test's own network namespace: loopback up,
# the platform simulator on the fixed dev ports (gRPC 30002, HTTP 80), then
# $PROGRAM with the arguments after the options, under the pid it writes to
# $WORK/pid; then the simulator is stopped and the script ends with the
# program's status. Needs WORK (the run's folder), SIM and PROGRAM.
#
#   --data FILE     the simulator's data (default: $DATA, or the sample data)
#   --record        the simulator records every request to $WORK/record.jsonl
#   --https         the simulator also serves HTTPS on port 443, its
#                   certificate in $WORK/cert.pem
#   --sim-session   the simulator runs in a session of its own, out of the
#                   reach of a Ctrl-C typed at the terminal
#   --trap SIGNALS  the shell ignores these signals ("INT TERM"), so that it
#                   still stops the simulator when they reach the program
#   --cols N        the terminal is N columns wide (empty: as it is)
#   --cd DIR        the program runs in DIR
#   --stdin FILE    the program reads FILE instead of the terminal
#   --out FILE      the program's standard output goes into FILE
#   --reader        the program's output goes into a pipe whose reader (cat,
#                   handing it on to the terminal) has its pid in $WORK/reader
#   --announce-end  "[program ended: STATUS]" once the program ended
#   --hold          then the terminal stays open (a tool the program left
#                   running keeps it) until a line is written to the pipe
#                   $WORK/release
data=${DATA:-$(dirname "$0")/../../sim/sample-data.json}
record= https= sim_session= signals= cols= dir= input= output= reader= announce= hold=
while [ $# -gt 0 ]; do
  case "$1" in
    --data) data=$2; shift ;;
    --record) record=1 ;;
    --https) https=1 ;;
    --sim-session) sim_session=1 ;;
    --trap) signals=$2; shift ;;
    --cols) cols=$2; shift ;;
    --cd) dir=$2; shift ;;
    --stdin) input=$2; shift ;;
    --out) output=$2; shift ;;
    --reader) reader=1 ;;
    --announce-end) announce=1 ;;
    --hold) announce=1 hold=1 ;;
    --) shift; break ;;
    *) echo "e2e-launch.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

[ -z "$signals" ] || trap : $signals
ip link set lo up || exit 97
[ -z "$cols" ] || stty cols "$cols"
[ -z "$dir" ] || cd "$dir" || exit 96

# The simulator prints its ready line once it listens. The script reads that
# line from a pipe (no clock involved: a simulator that ends before it gives
# an empty read); the rest of its output is copied on to $WORK/sim.out.
start_sim() {
  set -- "$SIM" --data "$data" --grpc-port 30002 --http-port 80
  [ -z "$record" ] || set -- "$@" --record "$WORK/record.jsonl"
  [ -z "$https" ] || set -- "$@" --https-port 443 --cert-out "$WORK/cert.pem"
  [ -z "$sim_session" ] || set -- setsid "$@"
  rm -f "$WORK/sim.pipe"; mkfifo "$WORK/sim.pipe" || exit 94
  "$@" >"$WORK/sim.pipe" 2>&1 &
  sim=$!
  exec 4<"$WORK/sim.pipe"
  IFS= read -r ready <&4
  printf '%s\n' "$ready" >"$WORK/sim.out"
  cat <&4 >>"$WORK/sim.out" &
  exec 4<&-
}

# The program keeps none of the script's own descriptors.
run_program() {
  if [ -n "$output" ]; then
    exec 5>"$output" || exit 93
  else
    exec 5>&1
  fi
  if [ -n "$input" ]; then
    sh -c 'echo $$ >"$WORK/pid"; exec "$@"' sh "$PROGRAM" "$@" <"$input" >&5 3<&- 5>&-
  else
    sh -c 'echo $$ >"$WORK/pid"; exec "$@"' sh "$PROGRAM" "$@" >&5 3<&- 5>&-
  fi
  set -- $?
  exec 5>&-
  return "$1"
}

start_sim
if [ -n "$hold" ]; then
  rm -f "$WORK/release"; mkfifo "$WORK/release" || exit 95
  exec 3<>"$WORK/release"  # open before the program ends: a writer never waits
fi
if [ -n "$reader" ]; then
  { run_program "$@"; echo $? >"$WORK/rc"; } | sh -c 'echo $$ >"$WORK/reader"; exec cat'
  rc=$(cat "$WORK/rc")
else
  run_program "$@"
  rc=$?
fi
[ -z "$announce" ] || echo "[program ended: $rc]"
[ -z "$hold" ] || read -r _ <&3
kill $sim; wait $sim
exit $rc
