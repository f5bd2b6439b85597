#!/bin/sh
# Runs a test program in a private network namespace with only loopback up, so
# tests can listen on the program's fixed devops ports (30002/30003) without
# colliding when ctest runs them in parallel. The inner user namespace maps the
# caller's uid back, so D-Bus (path socket) still sees the same user.
# Falls back to running the program directly where namespaces are not allowed.
# As root (CI) a network namespace alone is used: every account stays mapped,
# so the loopback sshd of the git tests can drop privileges to its own users.
if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
if unshare -rn true 2>/dev/null; then
  exec unshare -rn sh -c 'ip link set lo up && exec unshare --map-user="${0%:*}" --map-group="${0#*:}" "$@"' \
    "$(id -u):$(id -g)" "$@"
fi
exec "$@"
