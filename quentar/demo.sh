#!/usr/bin/env bash
# Tries the installer without harm to this machine: a throw-away installation root (mktemp -d) that
# holds every system path the installer reads or writes, a MariaDB server of its own on that root's
# data folder and a free port (never another program's server), and the demo catalogue.
#   scripts/run quentar, or quentar/demo.sh (from the worktree; builds the program first)
#       a new root, and the installer's wizard on it
#   scripts/run quentar ROOT PROGRAM, or quentar/demo.sh ROOT PROGRAM
#       starts PROGRAM (ledrin, pilvo, torvane, mirelo) as installed in ROOT, as its shortcut does
#   quentar/demo.sh --serveur ROOT COMMAND...
#       what the root's shortcuts go through (ROOT/usr/bin/qor-demarrer): runs COMMAND with ROOT's
#       server
# A root's server is shared as scripts/run shares its own: the first of Quentar and the programs
# installed in the root to start starts it (on the same data folder and port as before), the last
# one to end stops it. Two locks of the root: "setup" while one start starts the server, "users"
# held shared by every one running, so that an ending one knows whether it is the last.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
# shellcheck source=../scripts/lib/dbserver.sh
source "$ROOT/scripts/lib/dbserver.sh"

# Qt keeps its per-session files under XDG_RUNTIME_DIR: a session without one gets a private one.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

# The root's server for this process, started when no other user of the root has it running.
# Sets DB_SOCKET and DB_PORT; the server stops when the last of its users ends.
serveur_racine() {
  local racine="$1"
  ETAT="$racine/var/lib/qor-demo"
  mkdir -p "$ETAT"
  chmod 700 "$ETAT"
  dbserver_share_lock "$ETAT" ""
  dbserver_share_start "$racine/var/lib/mysql" "$ETAT/socket" "$ETAT/port"
  dbserver_share_ready
}

programmes_installes() {
  local r="$1" f n
  for f in "$r"/usr/share/applications/qor-*.desktop; do
    [ -f "$f" ] || continue
    n="$(basename "$f" .desktop)"
    printf ' %s' "${n#qor-}"
  done
}

case "${1:-}" in
  --serveur)
    # The shortcuts' launcher: COMMAND with the root's server.
    [ $# -ge 3 ] || { echo "usage: quentar/demo.sh --serveur ROOT COMMAND..." >&2; exit 2; }
    RACINE="$2"
    shift 2
    serveur_racine "$RACINE"
    status=0
    "$@" || status=$?
    exit "$status"
    ;;
  "") ;;
  *)
    # An installed program of an earlier trial, started as its shortcut starts it.
    RACINE="${1%/}"
    PROGRAMME="${2:-}"
    if [ ! -d "$RACINE/var/lib/qor-demo" ]; then
      echo "quentar/demo.sh: '$RACINE' is not an installation root of the demo." >&2
      exit 2
    fi
    RACCOURCI="$RACINE/usr/share/applications/qor-$PROGRAMME.desktop"
    if [ -z "$PROGRAMME" ] || [ ! -f "$RACCOURCI" ]; then
      installes="$(programmes_installes "$RACINE")"
      echo "usage: scripts/run quentar ROOT PROGRAM — programs installed in $RACINE:${installes:- none}" >&2
      exit 2
    fi
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
      echo "quentar/demo.sh: no display is available (DISPLAY and WAYLAND_DISPLAY are empty): '$PROGRAMME' is a" \
           "desktop program and needs one. Start it from a graphical session, or under Xvfb." >&2
      exit 1
    fi
    # The shortcut's command line, as a desktop runs it (its words hold no blank).
    LIGNE="$(sed -n 's/^Exec=//p' "$RACCOURCI" | head -n 1)"
    read -r -a COMMANDE <<< "$LIGNE"
    exec "${COMMANDE[@]}"
    ;;
esac

# scripts/run quentar has built it already.
[ "${QOR_QUENTAR_BUILT:-0}" = 1 ] || cmake --build "$ROOT/build" -j4 --target quentar ledrin pilvo torvane mirelo qor-dbcreate

RACINE="$(mktemp -d)"
serveur_racine "$RACINE"

# The workstation as the installer sees it: the server program where the catalogue's LocalMy entry
# looks for it, and the port the server answers on in the installation's registry store.
mkdir -p "$RACINE/usr/sbin" "$RACINE/usr/bin" "$RACINE/etc/qor"
# A program of the root itself: the installer follows no link out of its root.
printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v mariadbd)" > "$RACINE/usr/sbin/mariadbd"
chmod 755 "$RACINE/usr/sbin/mariadbd"
printf '[Software\\Kelvane\\KLV_Inst]\nPortMySQL=%s\nSocketMySQL=%s\n' "$DB_PORT" "$DB_SOCKET" > "$RACINE/etc/qor/registry.ini"
# What the installed programs' shortcuts start them through: the root's server around the program,
# started again when the installer has ended.
printf '#!/usr/bin/env bash\nexec %q --serveur %q "$@"\n' "$HERE/demo.sh" "$RACINE" > "$RACINE/usr/bin/qor-demarrer"
chmod 755 "$RACINE/usr/bin/qor-demarrer"

# The built programs the demo catalogue's install program copies (scripts/run quentar builds them
# all; one missing is told by the run's log), and the server it creates the year base on.
PROGRAMMES="$RACINE/opt/qor-build"
mkdir -p "$PROGRAMMES"
for p in ledrin/ledrin pilvo/pilvo torvane/torvane mirelo/mirelo db/qor-dbcreate; do
  if [ -x "$ROOT/build/$p" ]; then ln -s "$ROOT/build/$p" "$PROGRAMMES/$(basename "$p")"; fi
done

echo "Installation root: $RACINE (kept for inspection)"
echo "Once installed, a program starts with: scripts/run quentar $RACINE ledrin (or pilvo, torvane, mirelo)"
cd "$HERE"
status=0
env -u QOR_SYSTEM_CONFIG_DIR QUENTAR_RACINE="$RACINE" QOR_PROGRAMMES="$PROGRAMMES" QOR_SOCKET_MYSQL="$DB_SOCKET" \
  QOR_LANCEUR="$RACINE/usr/bin/qor-demarrer" "$ROOT/build/quentar/quentar" || status=$?
installes="$(programmes_installes "$RACINE")"
if [ -n "$installes" ]; then
  echo "Installed in $RACINE:$installes. Start one with: scripts/run quentar $RACINE <program>"
fi
exit "$status"
