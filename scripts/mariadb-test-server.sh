#!/usr/bin/env bash
# A private MariaDB server for Sqlbridge's tests and benchmark.
#   mariadb-test-server.sh start STATE_FILE   starts one and writes STATE_FILE
#   mariadb-test-server.sh stop STATE_FILE    stops the server STATE_FILE names
# The server lives in a fresh temporary folder, listens on a free loopback
# port and on a socket in that folder, and holds the database "sbtest" with
# the user "sbtest" whose password is made up per run. STATE_FILE (mode 0600)
# holds host, port, user, password, database, socket, pid and folder as
# KEY=value lines. The server is stopped by its pid, never by name.
set -euo pipefail

action=${1:-}
state=${2:-}
[ -n "$action" ] && [ -n "$state" ] || { echo "usage: $0 start|stop STATE_FILE" >&2; exit 2; }

value_of() { sed -n "s/^$1=//p" "$state" 2>/dev/null | head -n1; }

stop_server() {
  local pid dir
  pid=$(value_of pid)
  dir=$(value_of folder)
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  # Only a folder this script made is removed.
  case "$dir" in /*/sbtest-mariadb.*) rm -rf "$dir" ;; esac
  rm -f "$state"
}

if [ "$action" = stop ]; then
  stop_server
  exit 0
fi
[ "$action" = start ] || { echo "unknown action $action" >&2; exit 2; }

# A server a previous run left behind goes first.
[ -f "$state" ] && stop_server

mariadbd=$(command -v mariadbd || echo /usr/sbin/mariadbd)
[ -x "$mariadbd" ] || { echo "mariadbd is not installed (scripts/install-deps.sh)" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/sbtest-mariadb.XXXXXX")
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(--user=root)

mariadb-install-db --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
  --skip-test-db "${as_user[@]}" >"$dir/install.log" 2>&1 ||
  { cat "$dir/install.log" >&2; rm -rf "$dir"; exit 1; }

# Sessions begin with NO_BACKSLASH_ESCAPES so that every test shows that the
# library opens its sessions without it.
started=
for _ in $(seq 20); do
  port=$(( 20000 + RANDOM % 40000 ))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
  rm -f "$dir/error.log"
  "$mariadbd" --no-defaults "${as_user[@]}" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
    --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" \
    --skip-name-resolve --skip-log-bin --innodb-buffer-pool-size=32M --innodb-log-file-size=16M \
    --innodb-flush-log-at-trx-commit=2 \
    --sql-mode=STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1 && { started=1; break; }
    sleep 0.1
  done
  [ -n "$started" ] && break
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Another process took the port: try the next one; any other failure ends.
  grep -q "Bind on TCP/IP port\|Address already in use" "$dir/error.log" 2>/dev/null || break
done
if [ -z "$started" ]; then
  cat "$dir/error.log" >&2 2>/dev/null || true
  rm -rf "$dir"
  echo "the test server did not start" >&2
  exit 1
fi

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
root_password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL
DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
CREATE DATABASE sbtest CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
CREATE USER 'sbtest'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'sbtest'@'localhost' IDENTIFIED BY '$password';
GRANT ALL ON sbtest.* TO 'sbtest'@'127.0.0.1';
GRANT ALL ON sbtest.* TO 'sbtest'@'localhost';
ALTER USER 'root'@'localhost' IDENTIFIED BY '$root_password';
SQL

umask 077
cat >"$state" <<STATE
host=127.0.0.1
port=$port
user=sbtest
password=$password
database=sbtest
socket=$dir/mysqld.sock
pid=$pid
folder=$dir
STATE
