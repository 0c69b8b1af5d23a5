#!/usr/bin/env bash
# Tries the installer without harm to this machine: a throw-away installation root (mktemp -d) that
# holds every system path the installer reads or writes, a MariaDB server of its own on that root's
# data folder and a free port (never another program's server), and the demo catalogue.
#   scripts/run quentar, or quentar/demo.sh (from the worktree; builds the program first)
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
# scripts/run quentar has built it already.
[ "${QOR_QUENTAR_BUILT:-0}" = 1 ] || cmake --build "$ROOT/build" -j4 --target quentar ledrin pilvo torvane mirelo qor-dbcreate
# Qt keeps its per-session files under XDG_RUNTIME_DIR: a session without one gets a private one.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

RACINE="$(mktemp -d)"
# shellcheck source=../scripts/lib/dbserver.sh
source "$ROOT/scripts/lib/dbserver.sh"
dbserver_start "$RACINE/var/lib/mysql"

# The workstation as the installer sees it: the server program where the catalogue's LocalMy entry
# looks for it, and the port the server answers on in the installation's registry store.
mkdir -p "$RACINE/usr/sbin" "$RACINE/etc/qor"
# A program of the root itself: the installer follows no link out of its root.
printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v mariadbd)" > "$RACINE/usr/sbin/mariadbd"
chmod 755 "$RACINE/usr/sbin/mariadbd"
printf '[Software\\Kelvane\\KLV_Inst]\nPortMySQL=%s\nSocketMySQL=%s\n' "$DB_PORT" "$DB_SOCKET" > "$RACINE/etc/qor/registry.ini"

# The built programs the demo catalogue's install program copies (scripts/run quentar builds them
# all; one missing is told by the run's log), and the server it creates the year base on.
PROGRAMMES="$RACINE/opt/qor-build"
mkdir -p "$PROGRAMMES"
for p in ledrin/ledrin pilvo/pilvo torvane/torvane mirelo/mirelo db/qor-dbcreate; do
  if [ -x "$ROOT/build/$p" ]; then ln -s "$ROOT/build/$p" "$PROGRAMMES/$(basename "$p")"; fi
done

echo "Installation root: $RACINE (kept for inspection)"
cd "$HERE"
env -u QOR_SYSTEM_CONFIG_DIR QUENTAR_RACINE="$RACINE" QOR_PROGRAMMES="$PROGRAMMES" QOR_SOCKET_MYSQL="$DB_SOCKET" \
  "$ROOT/build/quentar/quentar"
