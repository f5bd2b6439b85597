#!/usr/bin/env bash
# Clones a generated repository (30000 files by default) over a loopback sshd,
# through the program's clone and with `git clone`, side by side: wall time
# (hyperfine) and peak RSS of each. The program's clone should stay within
# 1.5x of git's; its progress lines cost nothing measurable.
#
#   bench/clone.sh [build-dir] [files]     as root; needs hyperfine, sshd, python3
#                                          and build/bench/clone_driver
#
# Runs in private network and mount namespaces: sshd listens on 127.0.0.1:22
# and sees an account "git" through a private copy of /etc/passwd.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
files=${2:-30000}

[[ $(id -u) = 0 ]] || { echo "run as root" >&2; exit 2; }
for tool in hyperfine /usr/sbin/sshd python3 git "$build/bench/clone_driver"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
if [[ -z "${VORLA_BENCH_NS:-}" ]]; then
  export VORLA_BENCH_NS=1
  exec unshare -mn sh -c 'ip link set lo up && exec "$0" "$@"' "$0" "$build" "$files"
fi

work=$(mktemp -d)
chmod 755 "$work"
sshd_pid=
cleanup() {
  [[ -n $sshd_pid ]] && kill "$sshd_pid" 2>/dev/null && wait "$sshd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The git account, its bare repository and the server.
githome=$work/git-home
mkdir -p "$githome/.ssh" "$githome/ws" /run/sshd
{ cat /etc/passwd; echo "git:x:4242:4242:git:$githome:/bin/sh"; } >"$work/passwd"
mount --bind "$work/passwd" /etc/passwd
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
mkdir -p "$work/home/.ssh"
ssh-keygen -q -t ed25519 -N '' -f "$work/home/.ssh/id_ed25519"
cp "$work/home/.ssh/id_ed25519.pub" "$githome/.ssh/authorized_keys"
echo "127.0.0.1 $(cut -d' ' -f1,2 "$work/host_key.pub")" >"$work/home/.ssh/known_hosts"

git init -q -b main "$work/src"
(cd "$work/src" && for d in $(seq 0 $((files / 100 - 1))); do
   mkdir "d$d" && for f in $(seq 0 99); do echo "file $d/$f" >"d$d/f$f.txt"; done
 done && git add . && git -c user.name=b -c user.email=b@example.org commit -qm files)
git clone -q --bare "$work/src" "$githome/ws/big.git"
chown -R 4242:4242 "$githome"

cat >"$work/sshd_config" <<CFG
Port 22
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $githome/.ssh/authorized_keys
PidFile none
StrictModes no
UsePAM no
PasswordAuthentication no
AllowUsers git
CFG
/usr/sbin/sshd -D -f "$work/sshd_config" -E "$work/sshd.log" &
sshd_pid=$!
sleep 0.5

# The program's clone through its driver (bench/clone_driver.cpp, built with the program).
export HOME=$work/home
ssh_cmd="ssh -i $work/home/.ssh/id_ed25519 -o IdentitiesOnly=yes -o BatchMode=yes -o UserKnownHostsFile=$work/home/.ssh/known_hosts"
program="rm -rf $work/home/vorlasdk && $build/bench/clone_driver 127.0.0.1 ws big main id_ed25519 >/dev/null"
plain="rm -rf $work/plain && GIT_SSH_COMMAND='$ssh_cmd' git clone -q --branch main git@127.0.0.1:ws/big.git $work/plain"

# Peak resident memory of one run of each.
peak() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(["sh", "-c", sys.argv[1]], check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, "KiB")' "$1"
}
echo "peak RSS, program: $(peak "$program")"
echo "peak RSS, git:     $(peak "$plain")"

hyperfine --warmup 1 --min-runs 5 --command-name "program clone" "$program" --command-name "git clone" "$plain"
