#!/usr/bin/env bash
# The change-of-year demo in a data folder of its own: a closing base qor2017 (the suite's demo base
# brought back to 2017 with its year-end work done, with cash offices, a financial-statement
# establishment and a restricted user) and a fresh qor2018 waiting for its change of year, on a
# private server; then Torvane on qor2018, or, once the change is made, Ledrin, Pilvo or Vavuv on it.
#   torvane/rollover/demo/run-demo.sh                  (QOR_DEMO_BASCULEMENT: the data folder)
#   torvane/rollover/demo/run-demo.sh --reset          (both bases made again)
#   torvane/rollover/demo/run-demo.sh ledrin|pilvo|vavuv   (the new year in that program)
#   torvane/rollover/demo/run-demo.sh ledrin|pilvo|vavuv 2017   (the closing year in that program, beside
#                                                             the new year's others: one server, two bases)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../../.." && pwd)"
HERE="$ROOT/torvane/rollover/demo"
source "$ROOT/scripts/lib/build.sh"
source "$ROOT/scripts/lib/dbserver.sh"
DATA="${QOR_DEMO_BASCULEMENT:-${XDG_DATA_HOME:-$HOME/.local/share}/qor-basculement}"
mkdir -p "$DATA" && chmod 700 "$DATA"
CONFIG_DIR="$DATA/installation"
mkdir -p "$CONFIG_DIR" && chmod 700 "$CONFIG_DIR"

RESET=""
if [ "${1:-}" = --reset ]; then RESET=1; shift; fi
PROGRAM="${1:-torvane}"
case "$PROGRAM" in
  torvane|ledrin|pilvo|vavuv) shift || true ;;
  *) echo "run-demo.sh: unknown program '$PROGRAM' (torvane, ledrin, pilvo, vavuv)" >&2; exit 2 ;;
esac
YEAR=2018
if [ "${1:-}" = 2017 ] || [ "${1:-}" = 2018 ]; then YEAR="$1"; shift; fi
if [ "$YEAR" = 2017 ] && [ "$PROGRAM" = torvane ]; then
  echo "run-demo.sh: Torvane works on the new year (qor2018); the closing year opens in ledrin, pilvo or vavuv." >&2
  exit 2
fi
# The demo's programs share one server on its data folder, whichever of them started it (Vavuv beside
# Ledrin, the closing year beside the new one): see scripts/lib/dbserver.sh.
dbserver_share_lock "$DATA"
qor_build "$ROOT" "$PROGRAM" qor-dbcreate
# Qt keeps its per-session files under XDG_RUNTIME_DIR: a session without one gets a private folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
dbserver_share_start "$DATA/mariadb" "$DATA/mariadb.socket" "$DATA/mariadb.port"
SQL=(mariadb --no-defaults --socket="$DB_SOCKET" -uroot)

SECRET="$CONFIG_DIR/compte-base.secret"
[ -s "$SECRET" ] || (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$SECRET")
if [ -n "$RESET" ]; then
  "${SQL[@]}" -e "DROP DATABASE IF EXISTS qor2017; DROP DATABASE IF EXISTS qor2018;"
fi
if ! "${SQL[@]}" -e "USE qor2017" 2>/dev/null; then
  "$ROOT/build/db/qor-dbcreate" --socket "$DB_SOCKET" --database qor2017 --demo \
    --app-user QORUSER2017 --app-host 127.0.0.1 --app-password-file "$SECRET"
  "${SQL[@]}" qor2017 < "$HERE/qor2017.sql"
fi
if ! "${SQL[@]}" -e "USE qor2018" 2>/dev/null; then
  "$ROOT/build/db/qor-dbcreate" --socket "$DB_SOCKET" --database qor2018 \
    --app-user QORUSER2018 --app-host 127.0.0.1 --app-password-file "$SECRET"
  "${SQL[@]}" qor2018 < "$HERE/qor2018.sql"
fi

# Torvane's installation: the current year's section and the previous year's that the change of year
# reads (its server, and the sections of the programs that worked on it).
cat > "$CONFIG_DIR/registry.ini" <<INI
[SOFTWARE\Kelvane\QOR]
ADMIN2018=
INI_ADMIN_2018=$CONFIG_DIR/admin.ini
INI
cat > "$CONFIG_DIR/admin.ini" <<INI
[ADMIN2018]
SRV=127.0.0.1
PORT=$DB_PORT
BASE=qor2018
COMPTE=QORUSER2018
TMP=$DATA/transferts
SECRET=$CONFIG_DIR/compte-base-admin.ini
[ADMIN2017]
SRV=127.0.0.1
PORT=$DB_PORT
[LEDRIN2017]
SRV=127.0.0.1
TMP=$DATA/transferts2017
[PILVO2017]
SRV=127.0.0.1
TMP=$DATA/transferts2017
INI
(umask 077; printf '[ADMIN2018]\nMOT_DE_PASSE=%s\nMOT_DE_PASSE_INITIAL=bienvenue\n' "$(cat "$SECRET")" \
   > "$CONFIG_DIR/compte-base-admin.ini")
chmod 600 "$CONFIG_DIR/compte-base-admin.ini"
# The accounting programs' installation for one year's base: their registry values, sections (the
# cash office's is DADIV2018: the programs are this year's) and owner-only password files.
#   programmes CONFIG BASE ACCOUNT TRANSFER_FOLDER   (the registry file CONFIG/registry.ini is appended to)
programmes() {
  local config="$1" base="$2" compte="$3" transferts="$4" entry name value section ini
  for entry in LEDRIN:INI_LEDRIN_2018:LEDRIN2018 PILVO:INI_PILVO_2018:PILVO2018 VAVUV:ZIV_UZIZI_2018:DADIV2018; do
    IFS=: read -r name value section <<<"$entry"
    ini="$config/$(echo "$name" | tr 'A-Z' 'a-z').ini"
    echo "$value=$ini" >> "$config/registry.ini"
    cat > "$ini" <<INI
[$section]
SRV=127.0.0.1
PORT=$DB_PORT
BASE=$base
COMPTE=$compte
TMP=$transferts
SECRET=$ini.secret
INI
    (umask 077; printf '[%s]\nMOT_DE_PASSE=%s\n' "$section" "$(cat "$SECRET")" > "$ini.secret")
    chmod 600 "$ini.secret"
  done
}
# The new year's, on qor2018 with the same account.
programmes "$CONFIG_DIR" qor2018 QORUSER2018 "$DATA/transferts"
mkdir -p "$DATA/transferts" "$DATA/transferts2017"
# The closing year's, on qor2017 with its own account and transfer folder (the base of a previous
# exercise, once the change is made), beside the new year's programs.
CONFIG_2017="$DATA/installation-2017"
mkdir -p "$CONFIG_2017" && chmod 700 "$CONFIG_2017"
cat > "$CONFIG_2017/registry.ini" <<INI
[SOFTWARE\Kelvane\QOR]
INI
programmes "$CONFIG_2017" qor2017 QORUSER2017 "$DATA/transferts2017"
export QOR_SYSTEM_CONFIG_DIR="$CONFIG_DIR"
[ "$YEAR" = 2017 ] && export QOR_SYSTEM_CONFIG_DIR="$CONFIG_2017"
dbserver_share_ready
"$ROOT/build/$PROGRAM/$PROGRAM" "$@"
