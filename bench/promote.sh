#!/usr/bin/env bash
# Times a whole `vorlasdk promote` into qa against the platform simulator, the
# answers piped in, next to the bare cost of the same round trips (bench/
# roundtrips.cpp: the devops calls and REST posts alone).
#
#   bench/promote.sh [build-dir]      needs hyperfine, build/vorlasdk, build/platform-sim,
#                                     build/bench/roundtrips
#
# Runs in a private network namespace (root inside it), so the simulator can
# take the fixed dev devops port 30002 and the REST API port 80 on loopback.
# The login uses the simulator's sample token: no prompts, nothing remembered.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

for tool in hyperfine "$build/vorlasdk" "$build/platform-sim" "$build/bench/roundtrips"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
if [[ -z "${VORLA_BENCH_NETNS:-}" ]]; then
  export VORLA_BENCH_NETNS=1
  exec unshare -rn sh -c 'ip link set lo up && exec "$0" "$@"' "$0" "$build"
fi

work=$(mktemp -d)
sim_pid=
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The simulator with its sample data; its first output line says it listens.
"$build/platform-sim" --data "$root/sim/sample-data.json" --grpc-port 30002 --http-port 80 \
  >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
[[ -s $work/sim.out ]] || { echo "the simulator did not start:" >&2; cat "$work/sim.err" >&2; exit 1; }

# A throw-away home whose environment file points at the simulator.
mkdir -p "$work/home/.vorlasdk"
printf 'Host=127.0.0.1\nEnv=dev\n' >"$work/home/.vorlasdk/.env"
export HOME=$work/home VORLA_TELEGRAM_API=http://127.0.0.1

# Answers: tenant (first), cluster (first), environment qa (second), the
# microservice (first), go on although qa is locked, the build (first), proceed.
down=$'\x1b[B'
printf '\r\r%s\r\ry\r\ry\r' "$down" >"$work/answers"
token=tok-mario-0001
promote="$build/vorlasdk promote -t $token <$work/answers >$work/promote.out"

# The round trips alone (bench/roundtrips.cpp, built with the program).
roundtrips="$build/bench/roundtrips 127.0.0.1:30002 http://127.0.0.1 $token CORE http://127.0.0.1"

# One checked run of each before timing.
sh -c "$promote"
grep -q "The job has been loaded successfully\|Telegram error" "$work/promote.out" ||
  { echo "the promote did not queue its job:" >&2; cat "$work/promote.out" >&2; exit 1; }
$roundtrips

hyperfine --warmup 3 --min-runs 20 -N --command-name "round trips only" "$roundtrips" 2>/dev/null ||
  hyperfine --warmup 3 --min-runs 20 --command-name "round trips only" "$roundtrips"
hyperfine --warmup 3 --min-runs 20 --command-name "vorlasdk promote (qa)" "$promote"
