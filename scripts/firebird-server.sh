#!/usr/bin/env bash
# Starts the local Firebird server (for the TCP tests and for trying several workstations
# on one machine) unless it already listens on port 3050. Debian's package does not start
# it in a container, so it is started here as the firebird user.
set -euo pipefail
if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO mkdir -p /run/firebird3.0
$SUDO chown firebird:firebird /run/firebird3.0
# The lock folder may have been created by an embedded run as root; the server must own it.
$SUDO mkdir -p /tmp/firebird
$SUDO chown -R firebird:firebird /tmp/firebird
$SUDO chmod 0770 /tmp/firebird
$SUDO su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever"
for _ in $(seq 1 50); do
  if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
    exit 0
  fi
  sleep 0.2
done
echo "O servidor Firebird não respondeu na porta 3050." >&2
exit 1
