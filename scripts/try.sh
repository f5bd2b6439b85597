#!/usr/bin/env bash
# Tries the program against the platform simulator: builds (one line per
# step), starts the simulator with sim/sample-data.json on the dev ports
# (devops server on 30002, REST API and chat API on port 80 of 127.0.0.1), and
# runs build/vorlasdk with a throw-away home whose .vorlasdk/.env says Env=dev,
# Host=127.0.0.1.
# Arguments go to vorlasdk (none: the help listing), e.g. `try.sh promote`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [[ ! -x build/vorlasdk || ! -x build/platform-sim ]]; then
  echo "The first build compiles the program and the simulator: about 10 minutes on two cores,"
  echo "one line per step below. Later runs build only what changed."
fi
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target vorlasdk platform-sim

home=$(mktemp -d)
mkdir -p "$home/.vorlasdk"
printf 'Env=dev\nHost=127.0.0.1\n' > "$home/.vorlasdk/.env"

sim_out="$home/sim.out"
"$root/build/platform-sim" --data "$root/sim/sample-data.json" --grpc-port 30002 --http-port 80 \
  --record "$home/requests.jsonl" > "$sim_out" &
sim_pid=$!
cleanup() { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT

for _ in $(seq 50); do
  grep -q '"ready"' "$sim_out" 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "the simulator did not start (are ports 30002 and 80 free?)" >&2; exit 1; }
  sleep 0.1
done

echo "Simulator ready: log in as mario.rossi@vorla.test with password try-me (or solo@vorla.test / solo)."
status=0
env -u HOMEDRIVE -u HOMEPATH -u USERPROFILE HOME="$home" VORLA_TELEGRAM_API=http://127.0.0.1 \
  "$root/build/vorlasdk" "$@" || status=$?
exit "$status"
