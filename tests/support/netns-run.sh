#!/bin/sh
# Runs a test program in a private network namespace with only loopback up, so
# tests can listen on the program's fixed devops ports (30002/30003) without
# colliding when ctest runs them in parallel, and no address off the machine is
# reachable. The inner user namespace maps the caller's uid back, so D-Bus
# (path socket) still sees the same user. Where namespaces are not allowed the
# test fails: run without isolation it would share the fixed ports and could
# reach the real default hosts. Only the listing of a binary's tests (ctest's
# discovery) runs outside, since it runs no test.
# As root (CI) a network namespace alone is used: every account stays mapped,
# so the loopback sshd of the git tests can drop privileges to its own users.
# Outside the private D-Bus session of scripts/test.sh no session bus is
# passed on, so nothing a test starts can reach the desktop's own keyring.
if [ "${VORLA_PRIVATE_KEYRING:-}" != 1 ]; then
  DBUS_SESSION_BUS_ADDRESS=
  export DBUS_SESSION_BUS_ADDRESS
fi
for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done
if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
if unshare -rn true 2>/dev/null; then
  exec unshare -rn sh -c 'ip link set lo up && exec unshare --map-user="${0%:*}" --map-group="${0#*:}" "$@"' \
    "$(id -u):$(id -g)" "$@"
fi
echo "netns-run.sh: no private network namespace can be made here (unshare -n / unshare -rn);" \
  "the test is not run without isolation" >&2
exit 1
