# Private MariaDB server: started on 127.0.0.1 with its own data folder and a free port, stopped
# cleanly on exit. Sourced by scripts/test and scripts/run.
# Table names are case-insensitive (lower_case_table_names=1): the programs name one table
# "ECRITURES" here and "ecritures" there, as the server they were written for allowed.
#   dbserver_start DATADIR [PORT]   sets DB_SOCKET, DB_PORT, DB_PIDFILE; registers the stop on EXIT
#     (QOR_DB_FAST=1: durability traded for speed; QOR_DB_AUDIT=1: the sessions logged in DATADIR.audit.log)
#   dbserver_stop

find_free_port() {
  /usr/bin/python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

dbserver_start() {
  local datadir="$1" port="${2:-}"
  mkdir -p "$datadir"
  if [ ! -d "$datadir/mysql" ]; then
    echo "dbserver: initialising $datadir"
    mariadb-install-db --no-defaults --datadir="$datadir" --user="$(id -un)" \
      --auth-root-authentication-method=normal --skip-test-db --lower-case-table-names=1 >"$datadir.install.log" 2>&1 \
      || { cat "$datadir.install.log" >&2; echo "dbserver: initialisation failed" >&2; return 1; }
  fi
  [ -n "$port" ] || port="$(find_free_port)"
  DB_PORT="$port"
  # The socket path must stay short (108 bytes): keep it in a private runtime folder.
  DB_RUNDIR="$(mktemp -d /tmp/qor-db.XXXXXX)"
  DB_SOCKET="$DB_RUNDIR/mysqld.sock"
  DB_PIDFILE="$DB_RUNDIR/mysqld.pid"
  # Each server its own temporary folder: a starting server deletes the "#sql*" files of its tmpdir,
  # which would break (or crash) another server still using them. It lies beside the data folder, on
  # the same disk (memory, for the tests): the temporary tables of information_schema queries, sorts
  # and table rebuilds go there, and on a full system disk the tests' queries failed with "Disk got
  # full" while their data had room.
  DB_TMPDIR="${datadir%/}.tmp"
  mkdir -p "$DB_TMPDIR"
  local extra=()
  # Each instance of the table cache counts its own open files: eight instances asked for more than a
  # session's limit allows and the server warned at every start. A private server of a few
  # workstations needs one.
  extra+=(--table-open-cache-instances=1)
  if [ "${QOR_DB_AUDIT:-0}" = 1 ]; then
    # Every session's start and end, with its account, machine and base, in "$datadir.audit.log": the
    # error log names a killed session's killer by its number only.
    extra+=(--plugin-load-add=server_audit --server-audit-logging=ON --server-audit-events=CONNECT
            --server-audit-file-path="$datadir.audit.log" --server-audit-file-rotations=0)
  fi
  if [ "${QOR_DB_FAST:-0}" = 1 ]; then
    # Tests only: durability traded for speed.
    extra+=(--innodb-flush-log-at-trx-commit=2 --sync-binlog=0 --innodb-doublewrite=0)
  fi
  # --log-warnings=4: the log names every session that ends badly (its base, account and host, and for
  # a kill the killer's session) — at the default 2 a killed session leaves no line, and a lost
  # connection could not be told from a kill.
  # The server outlives the script that started it when other programs still use it (scripts/run):
  # it must not keep that script's lock files (descriptors 8 and 9) open.
  mariadbd --no-defaults --datadir="$datadir" --user="$(id -un)" \
    --bind-address=127.0.0.1 --port="$DB_PORT" --socket="$DB_SOCKET" --pid-file="$DB_PIDFILE" --tmpdir="$DB_TMPDIR" \
    --log-error="$datadir/server.log" --log-warnings=4 --skip-log-bin --skip-name-resolve \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --log-bin-trust-function-creators=1 --max-connections=300 --lower-case-table-names=1 \
    --innodb-buffer-pool-size=256M "${extra[@]}" 8>&- 9>&- &
  DB_SERVER_PID=$!
  trap dbserver_stop EXIT
  local i
  for i in $(seq 1 120); do
    if mariadb-admin --no-defaults --socket="$DB_SOCKET" -uroot ping >/dev/null 2>&1; then
      echo "dbserver: MariaDB ready on 127.0.0.1:$DB_PORT (socket $DB_SOCKET)"
      return 0
    fi
    if ! kill -0 "$DB_SERVER_PID" 2>/dev/null; then
      echo "dbserver: the server stopped during start; its log:" >&2
      tail -30 "$datadir/server.log" >&2
      return 1
    fi
    sleep 0.5
  done
  echo "dbserver: the server did not answer within 60 s" >&2
  return 1
}

dbserver_stop() {
  if [ -n "${DB_SERVER_PID:-}" ] && kill -0 "$DB_SERVER_PID" 2>/dev/null; then
    mariadb-admin --no-defaults --socket="$DB_SOCKET" -uroot shutdown >/dev/null 2>&1 || kill "$DB_SERVER_PID"
    wait "$DB_SERVER_PID" 2>/dev/null || true
  fi
  DB_SERVER_PID=""
  [ -n "${DB_RUNDIR:-}" ] && rm -rf "$DB_RUNDIR"
  [ -n "${DB_TMPDIR:-}" ] && rm -rf "$DB_TMPDIR"
  return 0
}

# A server shared by the programs started from one data folder (scripts/run, the change-of-year demo,
# the installer's demo roots): the first start starts it, the next ones use it, the last program to
# end stops it, whichever command started it. Two locks in the state folder: "setup" is held while a
# start builds, starts or finds the server and prepares its bases (starts queue there, and never two
# builds in one build folder at once); "users" is held shared by every running program, so that an
# ending one knows whether it is the last. The server itself never keeps either lock (descriptors 8
# and 9).
#   dbserver_share_lock STATE [PREFIX]   takes both locks, "STATE/PREFIXsetup.lock" and
#                                        "STATE/PREFIXusers.lock" (PREFIX "run." unless given); call first
#   dbserver_share_start DATADIR SOCKET_FILE PORT_FILE
#                                        the running server SOCKET_FILE names, or a new one on DATADIR on the
#                                        port PORT_FILE keeps (a free one the first time); sets DB_SOCKET,
#                                        DB_PORT; stops it on EXIT when this is the last program
#   dbserver_share_ready                 lets the next start go on (once the bases are ready)
dbserver_share_lock() {
  local state="$1" prefix="${2-run.}"
  exec 8>"$state/${prefix}setup.lock" 9>"$state/${prefix}users.lock"
  flock -x 8
  flock -s 9
}

dbserver_share_stop_if_last() {
  # Another start may be under way: wait for it, then stop only if no other program holds "users".
  flock -u 9
  flock -x 8
  if flock -x -n 9; then
    if [ -z "${DB_SERVER_PID:-}" ] && [ -n "${DB_SOCKET:-}" ]; then
      # Started by a program that has ended since: stop it through its socket.
      mariadb-admin --no-defaults --socket="$DB_SOCKET" -uroot shutdown >/dev/null 2>&1 || true
      rm -rf "$(dirname "$DB_SOCKET")"
    else
      dbserver_stop
    fi
    rm -f "$SHARE_SOCKET_FILE"
  fi
  flock -u 9
  flock -u 8
}

dbserver_share_start() {
  local datadir="$1" port_file="$3"
  SHARE_SOCKET_FILE="$2"
  # The programs' settings name the port: it is kept from one start to the next.
  [ -s "$port_file" ] || find_free_port > "$port_file"
  DB_PORT="$(cat "$port_file")"
  DB_SOCKET=""
  if [ -s "$SHARE_SOCKET_FILE" ] &&
     mariadb-admin --no-defaults --socket="$(cat "$SHARE_SOCKET_FILE")" -uroot ping >/dev/null 2>&1; then
    DB_SOCKET="$(cat "$SHARE_SOCKET_FILE")"
    echo "dbserver: the server another program started on $datadir is running; this one uses it."
  else
    if ! dbserver_start "$datadir" "$DB_PORT"; then
      echo "dbserver: the server of $datadir did not start on port $DB_PORT (another program may use it now)." >&2
      exit 1
    fi
    echo "$DB_SOCKET" > "$SHARE_SOCKET_FILE"
  fi
  trap dbserver_share_stop_if_last EXIT
}

dbserver_share_ready() { flock -u 8; }
