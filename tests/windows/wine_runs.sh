#!/usr/bin/env bash
# The Windows program under wine against the Linux platform simulator on
# loopback, in a network namespace of its own (the fixed dev ports: gRPC 30002,
# REST 80; the download server 8090; sshd 22), one row of the table per run:
#   same      the Windows and the Linux program print the same text and end
#             with the same status (line ends aside)
#   records   both programs, each beside a fresh simulator, end with status 0
#             and the simulators record the same requests
#   doctor    the checks that pass on Windows pass, the program ends with 0
#   pty       the program on wine's console in a pseudo-terminal: the login
#             typed, the password typed without echo, the tenant chosen with
#             the arrow keys; the job goes to that tenant
#   ctrl-c    a log followed until Ctrl-C: the kill request is recorded, the
#             program ends with status 1
#   httpd     the download server hands out \download\prod\win\vorlasdk.zip of
#             the current drive
#   clone     the git library clones over SSH from a loopback sshd with an
#             ed25519 key (tests/windows/git_clone_wine.cpp)
# The wine prefix and home are the build folder's own throw-away ones.
#
#   tests/windows/wine_runs.sh LINUX_BUILD WINDOWS_BUILD [ROW...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
shift 2

# Into a private network namespace first (only loopback, the fixed ports free).
if [[ "${VORLA_WINE_RUNS_NETNS:-}" != 1 ]]; then
  VORLA_WINE_RUNS_NETNS=1 exec sh "$source_dir/tests/support/netns-run.sh" "$0" "$linux_build" "$windows_build" "$@"
fi

token=tok-mario-0001
promote=(promote --tenant 'Acme Stores' --cluster 'Development cluster' --env Quality --ms Settings
         --ignore-lock --pod-version 21032302 --yes -t "$token")
follow=(dl --tenant 'Beta Retail' --cluster 'Development cluster' --env Integration --ms Settings
        --container settings-worker --yes -t "$token")
# Login, password and tenant asked on wine's console, from a pseudo-terminal.
asked=(promote --cluster 'Development cluster' --env Quality --ms Settings --ignore-lock
       --pod-version 21032302 --yes)
rows=(
  "version|same|--version"
  "help|same|--help"
  "promote-help|same|promote --help"
  "doctor|doctor|doctor"
  "promote|records|${promote[*]@Q}"
  "follow-log|records|${follow[*]@Q}"
  "dl-ctrl-c|ctrl-c|${follow[*]@Q}"
  "pty-login|pty|${asked[*]@Q}"
  "httpd|httpd|httpd"
  "clone|clone|"
)

sim=$linux_build/platform-sim
linux_program=$linux_build/vorlasdk
windows_program=$windows_build/vorlasdk.exe
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$windows_build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export HOME=$windows_build/wine-home
mkdir -p "$HOME"
runs=$(mktemp -d "$windows_build/wine-runs.XXXXXX")
chmod 755 "$runs"  # sshd's git account reads its home below it
[[ -n ${VORLA_WINE_RUNS_KEEP:-} ]] || trap 'rm -rf "$runs"' EXIT
for f in "$sim" "$linux_program" "$windows_program"; do
  [[ -x $f ]] || { echo "wine_runs.sh: no $f" >&2; exit 2; }
done
# The prefix is made on first use; its profile folder is the program's home.
"$wine" cmd /c exit >/dev/null 2>&1
profile=$WINEPREFIX/drive_c/users/$(id -un)
[[ -d $profile ]] || { echo "wine_runs.sh: no profile folder $profile in the wine prefix" >&2; exit 2; }

failed=0 passed=0
fail() { echo "    FAIL: $*"; row_ok=0; }

# A fresh home for one program: the dev ports on loopback.
fresh_home() {  # fresh_home DIR
  rm -rf "$1/.vorlasdk"
  mkdir -p "$1/.vorlasdk"
  printf 'Env=dev\nHost=127.0.0.1\n' >"$1/.vorlasdk/.env"
}

# start_sim WORK [DATA]: the simulator recording to WORK/record.jsonl; sim_pid.
start_sim() {
  rm -f "$1/sim.pipe" "$1/record.jsonl"
  mkfifo "$1/sim.pipe"
  "$sim" --data "${2:-$source_dir/sim/sample-data.json}" --grpc-port 30002 --http-port 80 \
    --record "$1/record.jsonl" >"$1/sim.pipe" 2>&1 &
  sim_pid=$!
  local ready
  exec 4<"$1/sim.pipe"
  IFS= read -r ready <&4
  cat <&4 >"$1/sim.out" &
  exec 4<&-
  [[ -n $ready ]]
}
stop_sim() { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }

# linux_run OUT ARGS... / wine_run OUT ARGS...: no terminal; the status in $rc.
linux_run() {
  local out=$1; shift
  HOME=$runs/linux-home USERPROFILE=$runs/linux-home DBUS_SESSION_BUS_ADDRESS= \
    "$linux_program" "$@" </dev/null >"$out" 2>&1
  rc=$?
}
wine_run() {
  local out=$1; shift
  "$wine" "$windows_program" "$@" </dev/null >"$out" 2>&1
  rc=$?
}

# The recorded requests, one a line, keys sorted: the two programs must send
# the same methods, paths, headers and bodies in the same order.
normalised_records() {
  python3 - "$1" <<'EOF'
import json, sys
for line in open(sys.argv[1]):
    if line.strip():
        print(json.dumps(json.loads(line), sort_keys=True))
EOF
}

# Waits (bounded) until FILE holds TEXT; the program or server runs meanwhile.
wait_for_text() {  # wait_for_text FILE TEXT PID
  local i
  for ((i = 0; i < 600; i++)); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || { grep -qF -- "$2" "$1" 2>/dev/null; return; }
    sleep 0.1
  done
  return 1
}

row_same() {
  eval "set -- $1"
  linux_run "$work/linux.out" "$@"; local linux_rc=$rc
  wine_run "$work/wine.out" "$@"
  tr -d '\r' <"$work/wine.out" >"$work/wine.txt"
  [[ $rc == "$linux_rc" ]] || fail "status $rc under wine, $linux_rc on Linux"
  diff -u "$work/linux.out" "$work/wine.txt" >"$work/diff" || fail "the texts differ:$(echo; head -40 "$work/diff")"
}

row_doctor() {
  fresh_home "$profile"
  start_sim "$work" || { fail "the simulator did not start"; return; }
  wine_run "$work/wine.out" doctor
  stop_sim
  tr -d '\r' <"$work/wine.out" >"$work/wine.txt"
  # Settings, the Credential Manager and the servers pass; only a remembered
  # login and the workstation's own tools (git, the SSH key, the container
  # tool) may be missing in a fresh wine prefix, and then the status is 1.
  local line
  for line in "✅ Host 127.0.0.1" "✅ devops server 127.0.0.1:30002 answers over plaintext" \
              "✅ REST API 127.0.0.1 reachable"; do
    grep -qF -- "$line" "$work/wine.txt" || fail "no line [$line]"
  done
  grep -qF '✅ credential store reachable' "$work/wine.txt" || fail "the Credential Manager did not answer"
  # A fresh prefix remembers no login yet: the one failure allowed before the workstation's.
  sed -n '/^Workstation/q;/❌/p' "$work/wine.txt" | grep -v 'no login remembered' | grep -q . &&
    fail "a check before the workstation's failed"
  local want=0
  grep -q '❌' "$work/wine.txt" && want=1
  [[ $rc == "$want" ]] || fail "status $rc, not $want"
  [[ $row_ok == 1 ]] || sed 's/^/      /' "$work/wine.txt"
}

row_records() {
  eval "set -- $1"
  mkdir -p "$work/linux" "$work/wine"
  fresh_home "$runs/linux-home"
  start_sim "$work/linux" || { fail "the simulator did not start"; return; }
  linux_run "$work/linux/out" "$@"; local linux_rc=$rc
  stop_sim
  fresh_home "$profile"
  start_sim "$work/wine" || { fail "the simulator did not start"; return; }
  wine_run "$work/wine/out" "$@"
  stop_sim
  [[ $linux_rc == 0 ]] || fail "status $linux_rc on Linux:$(echo; cat "$work/linux/out")"
  [[ $rc == 0 ]] || fail "status $rc under wine:$(echo; tr -d '\r' <"$work/wine/out")"
  normalised_records "$work/linux/record.jsonl" >"$work/linux/requests"
  normalised_records "$work/wine/record.jsonl" >"$work/wine/requests"
  [[ -s $work/linux/requests ]] || fail "the simulator recorded nothing"
  diff -u "$work/linux/requests" "$work/wine/requests" >"$work/diff" ||
    fail "the simulators recorded other requests:$(echo; head -40 "$work/diff")"
  echo "    $(wc -l <"$work/wine/requests") requests recorded alike"
}

row_ctrl_c() {
  eval "set -- $1"
  fresh_home "$profile"
  python3 - "$source_dir/sim/sample-data.json" "$work/data.json" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
data.update({"podLog": ["one\n", "two\n"], "podLogHold": True})
json.dump(data, open(sys.argv[2], "w"))
EOF
  start_sim "$work" "$work/data.json" || { fail "the simulator did not start"; return; }
  "$wine" "$windows_program" "$@" </dev/null >"$work/wine.out" 2>&1 &
  local pid=$!
  if wait_for_text "$work/wine.out" "two" "$pid"; then
    # wine hands SIGINT to the program as the console's Ctrl-C event.
    kill -INT "$pid"
  else
    fail "the log never came:$(echo; tr -d '\r' <"$work/wine.out")"
    kill "$pid"
  fi
  wait "$pid"; rc=$?
  stop_sim
  [[ $rc == 1 ]] || fail "status $rc, not 1"
  grep -qF '"request":{"kill":"kill"}' "$work/record.jsonl" || fail "no kill request recorded"
  grep -qF 'Deployment Log is killed by the user' "$work/wine.out" || fail "no line for the kill:$(echo; tr -d '\r' <"$work/wine.out")"
}

row_pty() {
  eval "set -- $1"
  fresh_home "$profile"
  # No login remembered: wine keeps the Credential Manager's entries in its registry.
  "$wine" reg delete 'HKCU\Software\Wine\Credential Manager' /f >/dev/null 2>&1
  start_sim "$work" || { fail "the simulator did not start"; return; }
  # An interactive promote tells the chat service: the simulator plays it.
  VORLA_TELEGRAM_API=http://127.0.0.1 python3 - "$work/screen" "$wine" "$windows_program" "$@" <<'EOF'
import os, pty, re, select, sys, time
screen_file, argv = sys.argv[1], sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(argv[0], argv)
raw = b""
def text():
    # wine's console draws through escape sequences; a cursor step right is a space.
    t = raw.decode("utf-8", "replace")
    t = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), t)
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", t).replace("\r", "")
def read(seconds):
    global raw
    r, _, _ = select.select([fd], [], [], seconds)
    if not r:
        return False
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        return None
    raw += chunk
    return bool(chunk)
def answer(question, keys):
    end = time.time() + 120
    while question not in text():
        if time.time() > end or read(1) is None:
            open(screen_file, "w").write(text())
            sys.exit("no [%s]" % question)
    os.write(fd, keys)
answer("Login:", b"mario.rossi@vorla.test\r")
answer("Password:", b"try-me\r")
answer("Choose a Tenant", b"\x1b[B\r")
while read(5) is not None:
    pass
_, status = os.waitpid(pid, 0)
open(screen_file, "w").write(text())
sys.exit(os.waitstatus_to_exitcode(status))
EOF
  rc=$?
  stop_sim
  [[ $rc == 0 ]] || fail "status $rc:$(echo; tail -30 "$work/screen")"
  grep -qF "try-me" "$work/screen" && fail "the password was echoed"
  grep -qF "The job has been loaded successfully" "$work/screen" || fail "no job queued:$(echo; tail -30 "$work/screen")"
  grep -F '/api/v4/devops/setJob' "$work/record.jsonl" | grep -qF '\"tenant\":\"ACME\"' ||
    fail "the job did not go to the tenant chosen with the arrow key"
}

row_httpd() {
  # Drive D: is a folder of this run; the server runs with D:\ current.
  local drive=$work/drive-d
  mkdir -p "$drive/download/prod/win"
  cp "$windows_build/vorlasdk.zip" "$drive/download/prod/win/vorlasdk.zip" 2>/dev/null ||
    head -c 300000 /dev/urandom >"$drive/download/prod/win/vorlasdk.zip"
  rm -f "$WINEPREFIX/dosdevices/d:"
  ln -s "$drive" "$WINEPREFIX/dosdevices/d:"
  (cd "$drive" && exec "$wine" "$windows_program" httpd </dev/null >"$work/wine.out" 2>&1) &
  local pid=$!
  if wait_for_text "$work/wine.out" "Starting http file sever" "$pid"; then
    curl -s -D "$work/head" -o "$work/got.zip" "http://127.0.0.1:8090/api/v4/vorlasdk/download/?file=win" ||
      fail "curl could not fetch the zip"
    cmp -s "$work/got.zip" "$drive/download/prod/win/vorlasdk.zip" || fail "the bytes served differ from the file"
    grep -qi '^content-disposition: attachment; filename=vorlasdk.zip' "$work/head" ||
      fail "no attachment header:$(echo; cat "$work/head")"
  else
    fail "the server did not start:$(echo; tr -d '\r' <"$work/wine.out")"
  fi
  kill -INT "$pid" 2>/dev/null
  wait "$pid"
  rm -f "$WINEPREFIX/dosdevices/d:"
}

# A loopback sshd as tests/support/ssh_server.cpp starts it: the git account
# seen through sshd's own copy of /etc/passwd, a bare repository with the
# branches main and feature.
row_clone() {
  if [[ $(id -u) != 0 || ! -x /usr/sbin/sshd ]]; then
    fail "not run: the loopback sshd needs root and openssh-server"
    return
  fi
  local d=$work/sshd fixture=$work/fixture
  local home=$d/git-home
  mkdir -p "$home/.ssh" "$fixture"
  chmod 755 "$work" "$d"
  ssh-keygen -q -t ed25519 -N '' -f "$d/host_ed25519"
  ssh-keygen -q -t ed25519 -N '' -f "$fixture/id_ed25519"
  ssh-keygen -q -t ed25519 -N '' -f "$fixture/id_other"
  cp "$fixture/id_ed25519.pub" "$home/.ssh/authorized_keys"
  echo "127.0.0.1 $(cut -d' ' -f1-2 "$d/host_ed25519.pub")" >"$fixture/known_hosts"
  { cat /etc/passwd; echo "git:x:4242:4242:git:$home:/bin/sh"; } >"$d/passwd"
  printf '%s\n' "Port 22" "ListenAddress 127.0.0.1" "HostKey $d/host_ed25519" \
    "AuthorizedKeysFile $home/.ssh/authorized_keys" "PidFile none" "StrictModes no" "UsePAM no" \
    "PasswordAuthentication no" "KbdInteractiveAuthentication no" "AllowUsers git" "LogLevel ERROR" \
    >"$d/sshd_config"
  (
    set -e
    git init -q --bare "$home/ws/repo.git"
    git init -q "$d/work" && cd "$d/work"
    git config user.email t@example.org && git config user.name t
    for branch in main feature; do
      git checkout -q --orphan "$branch"
      echo "$branch" >README && git add README && git commit -qm "$branch"
      git push -q "$home/ws/repo.git" "$branch"
    done
    git --git-dir="$home/ws/repo.git" symbolic-ref HEAD refs/heads/main
  ) >/dev/null 2>&1 || { fail "the repository could not be made"; return; }
  chown -R 4242:4242 "$home"
  unshare -m sh -c 'mkdir -p /run/sshd && mount --bind "$0" /etc/passwd && exec /usr/sbin/sshd -D -f "$1" -E "$1.log"' \
    "$d/passwd" "$d/sshd_config" &
  local sshd=$!
  local i
  for ((i = 0; i < 100; i++)); do
    (exec 3<>/dev/tcp/127.0.0.1/22) 2>/dev/null && break
    sleep 0.05
  done
  VORLA_SSH_FIXTURE=$("$wine" winepath -w "$fixture" 2>/dev/null | tr -d '\r') \
    "$wine" "$windows_build/tests/vorla_wine_git_tests.exe" --gtest_brief=1 >"$work/wine.out" 2>&1
  rc=$?
  kill "$sshd"; wait "$sshd" 2>/dev/null
  tr -d '\r' <"$work/wine.out" | grep -E 'PASSED|FAILED|Failure|error' | sed 's/^/    /'
  [[ $rc == 0 ]] || fail "status $rc:$(echo; tr -d '\r' <"$work/wine.out" | tail -30)"
}

for row in "${rows[@]}"; do
  IFS='|' read -r name kind args <<<"$row"
  if (($#)) && [[ " $* " != *" $name "* ]]; then continue; fi
  work=$runs/$name
  mkdir -p "$work"
  row_ok=1
  echo "[ RUN      ] $name ($kind)"
  "row_${kind//-/_}" "$args"
  if [[ $row_ok == 1 ]]; then
    echo "[       OK ] $name"
    passed=$((passed + 1))
  else
    echo "[  FAILED  ] $name"
    failed=$((failed + 1))
  fi
done
echo "wine runs: $passed passed, $failed failed"
((failed == 0))
