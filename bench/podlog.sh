#!/usr/bin/env bash
# Throughput of `vorlasdk dl` against the simulator's bulk log, next to a bare
# reader built from the same library (bench/podlog_reader.cpp), alternating
# runs, medians of three:
#   - into a pipe, 64 KiB pieces of 120-byte lines;
#   - into a pseudo-terminal (script(1)) with the spinner running, 64 KiB
#     pieces and one 120-byte line per piece.
# Every setting first makes one checked run: the log, spinner frames removed,
# must be the bare reader's byte for byte, with no frame inside a line.
#
#   bench/podlog.sh [build-dir]      needs build/vorlasdk, build/platform-sim,
#                                    build/bench/podlog_reader, script, perl
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

for tool in "$build/vorlasdk" "$build/platform-sim" "$build/bench/podlog_reader" script perl; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (build it first)" >&2; exit 2; }
done
if [[ -z "${VORLA_BENCH_NETNS:-}" ]]; then
  export VORLA_BENCH_NETNS=1
  exec unshare -rn sh -c 'ip link set lo up && exec "$0" "$@"' "$0" "$build"
fi

work=$(mktemp -d)
sim_pid=
stop_sim() { [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null; sim_pid=; }
trap 'stop_sim; rm -rf "$work"' EXIT

mkdir -p "$work/home/.vorlasdk"
printf 'Host=127.0.0.1\nEnv=dev\n' >"$work/home/.vorlasdk/.env"
export HOME=$work/home
# Tenant, cluster, environment, microservice, the first docker, stop, proceed.
printf '\r\r\r\r\x1b[B\r\ry\r' >"$work/answers"
dl="$build/vorlasdk dl -t tok-mario-0001 <$work/answers"
reader="$build/bench/podlog_reader 127.0.0.1:30002"

# The simulator serving a bulk log of `total` bytes in pieces of `piece` bytes.
start_sim() {  # piece total
  stop_sim
  python3 - "$root/sim/sample-data.json" "$1" "$2" >"$work/data.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["podLogBulk"] = {"lineBytes": 120, "pieceBytes": int(sys.argv[2]), "totalBytes": int(sys.argv[3])}
print(json.dumps(d))
PY
  "$build/platform-sim" --data "$work/data.json" --grpc-port 30002 >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
}

# The log part of dl's output: frames and the terminal's carriage returns
# removed, from the confirmation's echo to "Stream ended.".
extract_log() {  # file terminal(0|1)
  TERMINAL=$2 perl -0777 -ne '
    my $t = $ENV{TERMINAL} eq "1";
    s/\r\e\[2K(Waiting: \e\[32;1m\[[=> ]{20}\]\e\[0m)?//g; s/\e\[\?25[lh]//g;
    s/\r\n/\n/g if $t;
    die "a frame inside a line\n" if /Waiting: /;
    /press \[ctrl\]\+c \[y\/N\]: y?\n(.*)\nStream ended\.\n/s or die "no log\n"; print $1;' "$1"
}

check() {  # terminal(0|1)
  $reader >"$work/bare.log"
  if [[ $1 == 1 ]]; then script -qefc "$dl" /dev/null </dev/null >"$work/dl.out"; else sh -c "$dl" >"$work/dl.out"; fi
  extract_log "$work/dl.out" "$1" >"$work/dl.log"
  cmp -s "$work/bare.log" "$work/dl.log" || { echo "the log differs from the bare reader's" >&2; exit 1; }
}

seconds() { local s e; s=$(date +%s.%N); sh -c "$1" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
median() { sort -g | sed -n 2p; }

measure() {  # label piece total terminal
  start_sim "$2" $(( $3 < 67108864 ? $3 : 67108864 ))  # the check keeps its output in files
  check "$4"
  start_sim "$2" "$3"
  local wrap_dl="$dl | cat >/dev/null" wrap_bare="$reader | cat >/dev/null"
  if [[ $4 == 1 ]]; then wrap_dl="script -qefc '$dl' /dev/null </dev/null >/dev/null"; wrap_bare="script -qefc '$reader' /dev/null </dev/null >/dev/null"; fi
  local d=() b=()
  for _ in 1 2 3; do b+=("$(seconds "$wrap_bare")"); d+=("$(seconds "$wrap_dl")"); done
  local bm dm
  bm=$(printf '%s\n' "${b[@]}" | median); dm=$(printf '%s\n' "${d[@]}" | median)
  printf '%-42s bare %7.1f MB/s   dl %7.1f MB/s   ratio %.2f\n' "$1" \
    "$(echo "$3 / $bm / 1000000" | bc -l)" "$(echo "$3 / $dm / 1000000" | bc -l)" "$(echo "$bm / $dm" | bc -l)"
}

# Totals scale with PODLOG_SCALE (1 = the figures below).
scale=${PODLOG_SCALE:-1}
measure "pipe, 64 KiB pieces" 65536 $((1073741824 / scale)) 0
measure "terminal + spinner, 64 KiB pieces" 65536 $((268435456 / scale)) 1
measure "terminal + spinner, one 120-byte line each" 120 $((12000000 / scale)) 1
