#!/usr/bin/env bash
# Starts the private MariaDB server of a test run.
#
#   start.sh STATE_DIR
#
# Makes a throwaway data directory in STATE_DIR (mariadb-install-db, table
# names not case-sensitive as on the bank's servers), starts mariadbd on
# 127.0.0.1 with a free port, and writes STATE_DIR/server.info, the file the
# test programs read (KEY=value lines: host, port, user, password, socket).
# The account "orvax" (password "orvax-test") may do everything; tests make
# and drop their own databases with it. stop.sh STATE_DIR ends the server.
#
# Works as root (the server then runs as root) and as an ordinary user.
# ORVAX_DB_KEEP=1 keeps the data of an earlier start (the demo vault lives
# on between runs); stop.sh with the same variable leaves it in place.
# ORVAX_DB_PORT, when set, is the port to listen on (a server restarted by a
# test keeps the address its clients know). ORVAX_DB_SETTINGS, when set, holds more lines for the server's section of
# its configuration (one "name=value" a line); they come last and so win
# over the defaults below (the benchmark gives the server more memory).
# ORVAX_DB_TLS=1 makes, with openssl, a CA, a server certificate for
# 127.0.0.1 and localhost signed by it, a client certificate signed by it
# and an unrelated ("wrong") CA, all in STATE_DIR/tls, and runs the server
# with them and require_secure_transport=ON; server.info then names them
# (ca, wrong_ca, client_cert, client_key).
set -euo pipefail

state=${1:?usage: start.sh STATE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

# A server left behind by an interrupted run is stopped first.
"$here/stop.sh" "$state"

mkdir -p "$state"
state=$(cd "$state" && pwd)
# Temporary files of its own: another server on the machine cannot touch them.
mkdir -p "$state/tmp"
data=$state/data
rm -f "$state/server.info"
keep=
if [ -n "${ORVAX_DB_KEEP:-}" ] && [ -d "$data/mysql" ]; then
    keep=1
else
    rm -rf "$data"
fi

socket=$(socket_path "$state")

# The certificates of an encrypted server, made afresh for every start.
tls_settings=
tls_info=
if [ -n "${ORVAX_DB_TLS:-}" ]; then
    tls=$state/tls
    rm -rf "$tls"
    mkdir -p "$tls"
    make_tls() {
        local days=3650
        openssl req -x509 -newkey rsa:2048 -nodes -days $days -subj "/CN=Orvax test CA" \
            -keyout "$tls/ca-key.pem" -out "$tls/ca.pem"
        openssl req -x509 -newkey rsa:2048 -nodes -days $days -subj "/CN=Orvax wrong CA" \
            -keyout "$tls/wrong-ca-key.pem" -out "$tls/wrong-ca.pem"
        printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$tls/server.ext"
        openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
            -keyout "$tls/server-key.pem" -out "$tls/server.csr"
        openssl x509 -req -days $days -in "$tls/server.csr" -CA "$tls/ca.pem" \
            -CAkey "$tls/ca-key.pem" -CAcreateserial -extfile "$tls/server.ext" \
            -out "$tls/server-cert.pem"
        openssl req -newkey rsa:2048 -nodes -subj "/CN=orvax client" \
            -keyout "$tls/client-key.pem" -out "$tls/client.csr"
        openssl x509 -req -days $days -in "$tls/client.csr" -CA "$tls/ca.pem" \
            -CAkey "$tls/ca-key.pem" -CAcreateserial -out "$tls/client-cert.pem"
    }
    if ! make_tls >"$state/tls.log" 2>&1; then
        cat "$state/tls.log" >&2
        echo "start.sh: openssl could not make the test certificates" >&2
        exit 1
    fi
    tls_settings="ssl_ca=$tls/ca.pem
ssl_cert=$tls/server-cert.pem
ssl_key=$tls/server-key.pem
require_secure_transport=ON"
    tls_info="ca=$tls/ca.pem
wrong_ca=$tls/wrong-ca.pem
client_cert=$tls/client-cert.pem
client_key=$tls/client-key.pem
"
fi

admin_tls=()
[ -n "$tls_info" ] && admin_tls=(--ssl-ca="$state/tls/ca.pem")

cat >"$state/my.cnf" <<EOF
[mariadbd]
$(server_settings "$state" "$data" "$socket")
init-file=$state/users.sql
$tls_settings
${ORVAX_DB_SETTINGS:-}
EOF
write_users_sql "$state/users.sql"

if [ -z "$keep" ] && ! "$install_db" --defaults-file="$state/my.cnf" "${as_user[@]}" --skip-test-db \
        --auth-root-authentication-method=socket \
        >"$state/install.log" 2>&1; then
    cat "$state/install.log" >&2
    echo "start.sh: mariadb-install-db failed" >&2
    exit 1
fi

# The port is free when chosen but another program may take it before the
# server binds it; then the server exits and another port is tried.
for attempt in 1 2 3 4 5; do
    port=${ORVAX_DB_PORT:-$(random_port)}
    "$mariadbd" --defaults-file="$state/my.cnf" "${as_user[@]}" --port="$port" \
        >>"$state/mariadb.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        if server_answers "$port"; then
            write_server_info "$state/server.info" "$port" "$socket" "$tls_info"
            echo "$pid" >"$state/server.pid"
            echo "MariaDB test server on 127.0.0.1:$port (pid $pid, data $data)"
            exit 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done

tail -n 30 "$state/mariadb.log" >&2
echo "start.sh: the MariaDB test server did not start" >&2
exit 1
