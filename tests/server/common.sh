# shellcheck shell=bash disable=SC2034
# Pieces shared by the scripts that start the test servers (start.sh, one
# private server; cluster-start.sh, the three-node Galera cluster). Sourced,
# never run; the caller has set -euo pipefail.

script_name=${0##*/}

# The path of a server program (Debian keeps the daemons in /usr/sbin, which
# an ordinary user's PATH may lack).
find_program() {
    command -v "$1" 2>/dev/null || { [ -x "/usr/sbin/$1" ] && echo "/usr/sbin/$1"; } || {
        echo "$script_name: $1 not found (Debian package mariadb-server)" >&2
        exit 1
    }
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# A port on 127.0.0.1 where nothing listens, other than the ports given.
random_port() {
    local port taken
    while :; do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        for taken in "$@"; do
            [ "$port" = "$taken" ] && continue 2
        done
        port_in_use "$port" || break
    done
    echo "$port"
}

# True when the server on 127.0.0.1:PORT accepts the tests' account (over
# TLS with the options in admin_tls, when the caller sets them).
admin_tls=()
server_answers() {
    "$admin" --no-defaults --protocol=tcp -h 127.0.0.1 -P "$1" -u orvax -porvax-test \
        "${admin_tls[@]}" --connect-timeout=2 ping >/dev/null 2>&1
}

# The Unix socket of the server of DIR. Socket paths are limited to 107
# bytes; a deep build tree uses a folder in /tmp, recorded in DIR/socket.dir
# so that stop.sh removes it.
socket_path() {
    local dir=$1 socket=$1/mysqld.sock socket_dir
    if [ ${#socket} -gt 100 ]; then
        socket_dir=$(mktemp -d /tmp/orvax-db.XXXXXX)
        echo "$socket_dir" >"$dir/socket.dir"
        socket=$socket_dir/mysqld.sock
    fi
    echo "$socket"
}

# The lines of the server's section every test server shares, for the server
# of DIR with its data in DATA: small and careless with durability, the data
# lives for one test run; table names not case-sensitive as on the bank's
# servers.
server_settings() {
    local dir=$1 data=$2 socket=$3
    cat <<EOF
datadir=$data
socket=$socket
tmpdir=$dir/tmp
pid-file=$dir/mysqld.pid
log-error=$dir/mariadb.log
bind-address=127.0.0.1
lower_case_table_names=1
skip_name_resolve=ON
skip_log_bin
performance_schema=OFF
innodb_buffer_pool_size=16M
innodb_log_file_size=4M
innodb_log_buffer_size=1M
innodb_doublewrite=0
innodb_flush_log_at_trx_commit=0
innodb_use_native_aio=0
key_buffer_size=1M
max_connections=200
EOF
}

# The statements that make the tests' account, run by the server at start.
write_users_sql() {
    cat >"$1" <<'EOF'
CREATE USER IF NOT EXISTS 'orvax'@'127.0.0.1' IDENTIFIED BY 'orvax-test';
GRANT ALL PRIVILEGES ON *.* TO 'orvax'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS 'orvax'@'localhost' IDENTIFIED BY 'orvax-test';
GRANT ALL PRIVILEGES ON *.* TO 'orvax'@'localhost' WITH GRANT OPTION;
EOF
}

# The file the test programs read: KEY=value lines (more of them, already
# ended by line feeds, in the optional fourth argument).
write_server_info() {
    local file=$1 port=$2 socket=$3 more=${4:-}
    printf 'host=127.0.0.1\nport=%s\nuser=orvax\npassword=orvax-test\nsocket=%s\n%s' \
        "$port" "$socket" "$more" >"$file"
}

# mariadbd refuses to run as root unless told so.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(--user=root)

mariadbd=$(find_program mariadbd)
install_db=$(find_program mariadb-install-db)
admin=$(find_program mariadb-admin)
