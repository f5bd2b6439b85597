#!/usr/bin/env bash
# Download server throughput against nginx, both serving the same files in a
# private network namespace and logging every request to a file. nginx comes
# from Debian's package, unpacked into the build folder (nothing installed).
# wrk loads each server in turn: 1 GB x 50 connections, 10 MB x 16, 5 KB x 16
# with a new connection per request, 5 KB x 16 with keep-alive, and 5 KB x 16
# while 5,000 idle connections are held (opened, a few bytes of a head, one
# more byte every 5 s, reopened when closed); after a short unmeasured load,
# three rounds in alternating order, medians. vorlasdk's
# VmRSS and RssAnon are sampled every 100 ms: the growth under the 1 GB load
# and the cost of the idle connections are printed. Each row also shows the
# TCP packets that went either way per MB served (in the idle row the holders'
# count too): how finely the bytes were cut, which the throughput of a shared
# machine hides. Not part of CI. Goals: at least 1.0x nginx on every row, the
# idle connections at most 64 MB in all, the growth under 1 GB x 50 at most 16 MB.
#   bench/httpd.sh [seconds per run, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${1:-10}

if [[ "${VORLA_BENCH_IN_NETNS:-}" != 1 ]]; then
  cmake -S . -B build >/dev/null
  cmake --build build -j2 --target vorlasdk >/dev/null
  work=$PWD/build/bench-httpd
  mkdir -p "$work"
  if [[ ! -x "$work/nginx/usr/sbin/nginx" ]]; then
    (cd "$work" && rm -f nginx*.deb && apt-get download nginx >/dev/null && dpkg -x nginx_*.deb nginx)
  fi
  command -v wrk >/dev/null || { echo "wrk is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
  ulimit -n "$(ulimit -Hn)"
  exec unshare -rn env VORLA_BENCH_IN_NETNS=1 bash -c 'ip link set lo up && exec "$0" "$1"' "$0" "$duration"
fi

work=$PWD/build/bench-httpd
data=$work/data
mkdir -p "$data"/{win,lin,mac,logs}
rm -f "$data"/logs/*
truncate -s 1G "$data/win/vorlasdk.zip"
head -c 10M /dev/urandom >"$data/lin/vorlasdk"
head -c 5K /dev/urandom >"$data/mac/vorlasdk"

cat >"$work/nginx.conf" <<CONF
daemon off;
user root root;  # the namespace maps only root: workers may not switch to nobody
worker_processes auto;
pid $work/nginx.pid;
error_log $work/data/logs/nginx-error.log;
worker_rlimit_nofile 16384;
events { worker_connections 8192; }
http {
  access_log $work/data/logs/nginx-access.log;
  sendfile on;
  tcp_nopush on;
  client_body_temp_path $work/tmp;
  proxy_temp_path $work/tmp;
  fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp;
  scgi_temp_path $work/tmp;
  server { listen 8091; root $data; }
}
CONF
mkdir -p "$work/tmp"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

VORLA_DOWNLOAD_DIR=$data ./build/vorlasdk httpd >"$data/logs/vorlasdk.log" &
vpid=$!; pids+=("$vpid")
"$work/nginx/usr/sbin/nginx" -p "$work" -c "$work/nginx.conf" &
pids+=("$!")
sleep 1

sample() {  # prints "VmRSS RssAnon" in kB
  awk '/^VmRSS:/{r=$2} /^RssAnon:/{a=$2} END{print r, a}' "/proc/$vpid/status"
}
read -r idle_rss _ < <(sample)
(while kill -0 "$vpid" 2>/dev/null; do echo "$(date +%s%N) $(sample)"; sleep 0.1; done >"$work/rss.txt") &
pids+=("$!")
# The peak VmRSS in kB sampled since a time given by `date +%s%N`.
peak_since() { awk -v t="$1" '$1>=t && $2>r{r=$2} END{print r+0}' "$work/rss.txt"; }

# Holds n connections to a port: a few bytes of a head, one more every 5 s,
# reopened when the server closes them. Prints "held" once all are open.
# Run in the background, the shell becomes python: killing it ends the holder.
hold_idle() {
  exec python3 - "$1" "$2" <<'PY'
import resource, socket, sys, time
port, n = int(sys.argv[1]), int(sys.argv[2])
resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
def opened():
    s = socket.create_connection(("127.0.0.1", port))
    s.setblocking(False)
    s.send(b"GET / HTTP/1.1\r\n")
    return s
socks = [opened() for _ in range(n)]
print("held", flush=True)
while True:
    time.sleep(5)
    for i, s in enumerate(socks):
        try:
            if s.recv(1) == b"":
                raise OSError
        except BlockingIOError:
            try:
                s.send(b"X")
                continue
            except OSError:
                pass
        except OSError:
            pass
        s.close()
        socks[i] = opened()
PY
}

# The TCP packets sent in the namespace so far, both ways (OutSegs).
packets() { awk '/^Tcp:/{if (seen) print $12; seen=1}' /proc/net/snmp; }

# "MB/s requests/s packets-per-MB" of one wrk run.
run() {
  local conns=$1 url=$2 before after; shift 2
  before=$(packets)
  wrk -t2 -c"$conns" -d"${duration}s" --timeout 120s "$@" "$url" >"$work/wrk.txt"
  after=$(packets)
  awk -v p=$((after - before)) -v d="$duration" '/Transfer\/sec/{v=$2; u=v; gsub(/[0-9.]/,"",u); gsub(/[A-Za-z]/,"",v);
         f=(u=="GB")?1024:(u=="MB")?1:(u=="KB")?1/1024:1/1048576; t=v*f}
         /Requests\/sec/{q=$2} END{printf "%.1f %.0f %.0f\n", t, q, (t > 0 ? p / (t * d) : 0)}' "$work/wrk.txt"
}
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

printf '%-28s %14s %10s %9s %14s %10s %9s %7s\n' load "vorlasdk MB/s" "req/s" "pkt/MB" "nginx MB/s" "req/s" "pkt/MB" ratio
idle_cost=""
growth_1g=""
for load in "50 win/vorlasdk.zip win keep" "16 lin/vorlasdk lin keep" "16 mac/vorlasdk mac close" \
            "16 mac/vorlasdk mac keep" "16 mac/vorlasdk mac idle"; do
  read -r conns path file mode <<<"$load"
  extra=() label="$path x$conns"
  [[ $mode == close ]] && extra=(-H "Connection: close") label+=" new conn."
  [[ $mode == keep ]] && label+=" keep-alive"
  holders=()
  if [[ $mode == idle ]]; then
    label+=" +5000 idle"
    before=$(sample | cut -d' ' -f1)
    for port in 8090 8091; do
      hold_idle "$port" 5000 >"$work/hold-$port.txt" & holders+=("$!")
    done
    until grep -q held "$work/hold-8090.txt" 2>/dev/null && grep -q held "$work/hold-8091.txt" 2>/dev/null; do sleep 0.2; done
    idle_cost=$(( $(sample | cut -d' ' -f1) - before ))
  fi
  since=$(date +%s%N)
  v=() vq=() vp=() n=() nq=() np=()
  ours="http://127.0.0.1:8090/api/v4/vorlasdk/download/?file=$file" theirs="http://127.0.0.1:8091/$path"
  # A short load of each first, unmeasured; then the server that goes first
  # changes from round to round, so that neither always meets the sockets
  # that the other left waiting to close.
  for url in "$ours" "$theirs"; do wrk -t2 -c"$conns" -d2s --timeout 120s "${extra[@]}" "$url" >/dev/null; done
  for round in 1 2 3; do
    order=("$ours" "$theirs")
    (( round % 2 == 0 )) && order=("$theirs" "$ours")
    for url in "${order[@]}"; do
      read -r a b c < <(run "$conns" "$url" "${extra[@]}")
      if [[ $url == "$ours" ]]; then v+=("$a") vq+=("$b") vp+=("$c"); else n+=("$a") nq+=("$b") np+=("$c"); fi
    done
  done
  [[ $path == win/* ]] && growth_1g=$(( $(peak_since "$since") - idle_rss ))
  for h in "${holders[@]}"; do kill "$h" 2>/dev/null || true; done
  vm=$(printf '%s\n' "${v[@]}" | median) nm=$(printf '%s\n' "${n[@]}" | median)
  vqm=$(printf '%s\n' "${vq[@]}" | median) nqm=$(printf '%s\n' "${nq[@]}" | median)
  vpm=$(printf '%s\n' "${vp[@]}" | median) npm=$(printf '%s\n' "${np[@]}" | median)
  # The ratio of MB/s for the large builds; of requests/s for the 5 KB one,
  # whose reply heads differ in size between the two servers.
  if [[ $file == mac ]]; then ours=$vqm theirs=$nqm; else ours=$vm theirs=$nm; fi
  printf '%-28s %14s %10s %9s %14s %10s %9s %7s\n' "$label" "$vm" "$vqm" "$vpm" "$nm" "$nqm" "$npm" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN{printf "%.2f", a/b}')"
done

read -r peak_rss peak_anon < <(awk '$2>r{r=$2} $3>a{a=$3} END{print r, a}' "$work/rss.txt")
echo "vorlasdk RSS: idle ${idle_rss} kB, peak ${peak_rss} kB, peak RssAnon ${peak_anon} kB"
echo "vorlasdk growth under 1 GB x 50: ${growth_1g} kB (goal <= 16384 kB)"
echo "vorlasdk cost of 5000 idle connections: ${idle_cost} kB (goal <= 65536 kB)"
echo "requests logged: vorlasdk $(grep -c 'Client requests' "$data/logs/vorlasdk.log"), nginx $(wc -l <"$data/logs/nginx-access.log")"
