#!/usr/bin/env bash
# Download server throughput against nginx, both serving the same files in a
# private network namespace and logging every request to a file. nginx comes
# from Debian's package, unpacked into the build folder (nothing installed).
# wrk loads each server in turn: 1 GB x 50 connections, 10 MB x 16, 5 KB x 16;
# three rounds, medians of Transfer/sec. vorlasdk's VmRSS and RssAnon are
# sampled every 100 ms. Not part of CI.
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
  exec unshare -rn env VORLA_BENCH_IN_NETNS=1 bash -c 'ip link set lo up && exec "$0" "$1"' "$0" "$duration"
fi

work=$PWD/build/bench-httpd
data=$work/data
mkdir -p "$data"/{win,lin,mac,logs}
truncate -s 1G "$data/win/vorlasdk.zip"
head -c 10M /dev/urandom >"$data/lin/vorlasdk"
head -c 5K /dev/urandom >"$data/mac/vorlasdk"

cat >"$work/nginx.conf" <<CONF
daemon off;
user root root;  # the namespace maps only root: workers may not switch to nobody
worker_processes auto;
pid $work/nginx.pid;
error_log $work/data/logs/nginx-error.log;
events { worker_connections 1024; }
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
peak_rss=$idle_rss peak_anon=0
(while kill -0 "$vpid" 2>/dev/null; do sample; sleep 0.1; done >"$work/rss.txt") &
pids+=("$!")

# Transfer/sec of one wrk run, in MB/s.
run() {
  wrk -t2 -c"$1" -d"${duration}s" --timeout 120s "$2" |
    awk '/Transfer\/sec/{v=$2; u=v; gsub(/[0-9.]/,"",u); gsub(/[A-Za-z]/,"",v);
         f=(u=="GB")?1024:(u=="MB")?1:(u=="KB")?1/1024:1/1048576; printf "%.1f\n", v*f}'
}
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

printf '%-12s %12s %12s %8s\n' load "vorlasdk MB/s" "nginx MB/s" ratio
for load in "50 win/vorlasdk.zip win" "16 lin/vorlasdk lin" "16 mac/vorlasdk mac"; do
  read -r conns path file <<<"$load"
  v=() n=()
  for round in 1 2 3; do
    v+=("$(run "$conns" "http://127.0.0.1:8090/api/v4/vorlasdk/download/?file=$file")")
    n+=("$(run "$conns" "http://127.0.0.1:8091/$path")")
  done
  vm=$(printf '%s\n' "${v[@]}" | median) nm=$(printf '%s\n' "${n[@]}" | median)
  printf '%-12s %12s %12s %8s\n' "$path x$conns" "$vm" "$nm" "$(awk -v a="$vm" -v b="$nm" 'BEGIN{printf "%.2f", a/b}')"
done

read -r peak_rss peak_anon < <(awk '$1>r{r=$1} $2>a{a=$2} END{print r, a}' "$work/rss.txt")
echo "vorlasdk RSS: idle ${idle_rss} kB, peak ${peak_rss} kB, growth $((peak_rss - idle_rss)) kB, peak RssAnon ${peak_anon} kB"
echo "requests logged: vorlasdk $(grep -c 'Client requests' "$data/logs/vorlasdk.log"), nginx $(wc -l <"$data/logs/nginx-access.log")"
