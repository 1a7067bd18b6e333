#!/usr/bin/env bash
# Starts the three-node MariaDB Galera cluster of a test run, or one node of
# it again.
#
#   cluster-start.sh STATE_DIR            the whole cluster
#   cluster-start.sh STATE_DIR --node N   node N (1, 2 or 3) again, on its
#                                         ports, joining the running nodes
#
# Three mariadbd of Debian's mariadb-server with galera-4 on 127.0.0.1, each
# with free ports of its own (client, group communication, incremental and
# full state transfer), settings as the private server of start.sh (table
# names not case-sensitive, small memory) plus what Galera needs (row binlog
# format, InnoDB, interleaved auto-increment locks). Auto-increment control
# stays on as on a production cluster: AUTO_INCREMENT values step by the
# cluster size (3) and start at a different offset on each node.
#
# Node 1 makes a data directory (mariadb-install-db), bootstraps the cluster
# and creates the account "orvax" (password "orvax-test"); nodes 2 and 3
# start empty and receive node 1's data by rsync state transfer. The start
# returns when every node answers, is Synced and sees three members; else it
# prints the nodes' log tails and fails (ORVAX_CLUSTER_TIMEOUT seconds for
# each stage, default 120). A cluster left behind by an earlier run is
# stopped first. ORVAX_DB_SETTINGS adds lines to every node's configuration,
# as for start.sh.
#
# It writes, for the test programs, STATE_DIR/node1.info, node2.info and
# node3.info (KEY=value lines: host, port, user, password, socket, as the
# private server's server.info) and STATE_DIR/server.info, a copy of node 1's.
#
# In front of the cluster, as banks run one, a load balancer: Debian's
# haproxy in TCP mode on a port of its own (STATE_DIR/balancer.info, as a
# node's info). It checks each node twice a second with a MariaDB login
# (account "haproxy_check", no password, no rights) and sends every
# connection to node 2 while it answers, else to node 3, else to node 1
# (the tests' own connections live on node 1, so a test kills node 2 behind
# the balancer); a connection refused by a node just killed is sent to the
# next one. Its configuration and log are STATE_DIR/balancer.*.
# Each node lives in STATE_DIR/nodeN (my.cnf, data, mariadb.log, and
# server.pid, the pid of its mariadbd).
#
# A test that kills a node (SIGKILL to the pid in STATE_DIR/nodeN/server.pid)
# starts it again with --node N: its data is thrown away and it rejoins the
# running nodes by a full state transfer, on the ports its clients know
# (this needs at least one running node). The others drop a killed node
# from their view within about 5 s (evs.suspect_timeout 3 s, Galera's
# default is 5 s); until then their commits wait, and after it the
# auto-increment step is the new cluster size (2).
# cluster-stop.sh STATE_DIR ends the cluster.
#
# Works as root (the servers run as root) and as an ordinary user. As root,
# the rsync daemon that receives a state transfer drops to the user nobody,
# so a joining node's empty data directory belongs to nobody; when nobody
# cannot reach STATE_DIR, the data directories live in /tmp instead.
set -euo pipefail

usage="usage: cluster-start.sh STATE_DIR [--node N]"
state=${1:?$usage}
only=
if [ $# -gt 1 ]; then
    if [ "$2" != --node ] || ! [[ ${3:-} =~ ^[123]$ ]]; then
        echo "$usage" >&2
        exit 2
    fi
    only=$3
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
mariadb=$(find_program mariadb)

provider=
for candidate in /usr/lib/galera/libgalera_smm.so /usr/lib/galera-4/libgalera_smm.so \
    /usr/lib64/galera-4/libgalera_smm.so /usr/lib/libgalera_smm.so; do
    [ -f "$candidate" ] && provider=$candidate && break
done
if [ -z "$provider" ]; then
    echo "cluster-start.sh: libgalera_smm.so not found (Debian package galera-4)" >&2
    exit 1
fi
command -v rsync >/dev/null || {
    echo "cluster-start.sh: rsync not found (Debian package rsync)" >&2
    exit 1
}
haproxy=$(command -v haproxy || echo /usr/sbin/haproxy)
[ -x "$haproxy" ] || {
    echo "cluster-start.sh: haproxy not found (Debian package haproxy)" >&2
    exit 1
}

timeout=${ORVAX_CLUSTER_TIMEOUT:-120}
nodes=(1 2 3)

if [ -z "$only" ]; then
    "$here/cluster-stop.sh" "$state"
    mkdir -p "$state"
fi
state=$(cd "$state" && pwd)

# The ports of each node, one line a node: client, group communication,
# incremental state transfer, full state transfer.
ports_file=$state/ports
node_port() {
    awk -v node="$1" -v field="$2" '$1 == node { print $(field + 1) }' "$ports_file"
}

choose_ports() {
    local taken=() node port
    : >"$ports_file"
    for node in "${nodes[@]}"; do
        local line=$node
        for _ in client gcomm ist sst; do
            port=$(random_port "${taken[@]}")
            taken+=("$port")
            line+=" $port"
        done
        echo "$line" >>"$ports_file"
    done
}

cluster_address() {
    local node address=gcomm://
    for node in "${nodes[@]}"; do
        address+="127.0.0.1:$(node_port "$node" 2),"
    done
    echo "${address%,}"
}

# True when the user nobody may enter DIR (every folder above it included).
nobody_reaches() {
    runuser -u nobody -- test -x "$1" 2>/dev/null
}

# Makes DATA an empty data directory. As root it belongs to nobody, the user
# the rsync daemon of a state transfer writes as (a folder of root's makes
# the transfer fail with "Unknown error 255" and the joining node abort).
empty_datadir() {
    local data=$1
    rm -rf "$data"
    mkdir -p "$data"
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody: "$data"
    fi
}

# Writes node N's configuration and info file (again, for a node started
# again: its socket folder in /tmp went with it).
configure_node() {
    local node=$1 dir=$state/node$1 data socket home
    mkdir -p "$dir/tmp"
    data=$dir/data
    if [ "$(id -u)" -eq 0 ] && ! nobody_reaches "$dir"; then
        home=$(mktemp -d /tmp/orvax-galera.XXXXXX)
        chmod 755 "$home"
        echo "$home" >"$dir/data.dir"
        data=$home/data
    fi
    socket=$(socket_path "$dir")
    cat >"$dir/my.cnf" <<EOF
[mariadbd]
$(server_settings "$dir" "$data" "$socket")
port=$(node_port "$node" 1)
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=$provider
wsrep_cluster_name=orvax_test
wsrep_cluster_address=$(cluster_address)
wsrep_node_name=node$node
wsrep_node_address=127.0.0.1:$(node_port "$node" 2)
wsrep_node_incoming_address=127.0.0.1:$(node_port "$node" 1)
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$(node_port "$node" 4)
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$(node_port "$node" 2);ist.recv_addr=127.0.0.1:$(node_port "$node" 3);gcache.size=32M;pc.recovery=false;evs.suspect_timeout=PT3S;evs.inactive_timeout=PT6S"
$(cat "$state/settings")
EOF
    write_server_info "$state/node$node.info" "$(node_port "$node" 1)" "$socket"
}

node_datadir() {
    sed -n 's/^datadir=//p' "$state/node$1/my.cnf"
}

start_node() {
    local node=$1 dir=$state/node$1
    shift
    "$mariadbd" --defaults-file="$dir/my.cnf" "${as_user[@]}" "$@" >>"$dir/mariadb.log" 2>&1 &
    echo "$!" >"$dir/server.pid"
}

# True when node N answers, is Synced and sees SIZE members.
node_synced() {
    local node=$1 size=$2 status
    status=$("$mariadb" --no-defaults --protocol=tcp -h 127.0.0.1 -P "$(node_port "$node" 1)" \
        -u orvax -porvax-test --connect-timeout=2 -N -B -e "SHOW GLOBAL STATUS WHERE \
        Variable_name IN ('wsrep_cluster_size', 'wsrep_local_state_comment', 'wsrep_ready')" \
        2>/dev/null) || return 1
    grep -qx "wsrep_cluster_size.$size" <<<"$status" &&
        grep -qx "wsrep_local_state_comment.Synced" <<<"$status" &&
        grep -qx "wsrep_ready.ON" <<<"$status"
}

node_running() {
    kill -0 "$(cat "$state/node$1/server.pid")" 2>/dev/null
}

show_logs() {
    local node
    for node in "$@"; do
        echo "--- node $node: $state/node$node/mariadb.log" >&2
        tail -n 25 "$state/node$node/mariadb.log" >&2 || true
    done
}

# Waits until the nodes given are Synced members of a cluster of SIZE.
# Returns 2 when one of them exited (a port taken meanwhile, say), 1 when
# the time ran out.
wait_synced() {
    local size=$1 node waiting
    shift
    local deadline=$((SECONDS + timeout))
    while [ "$SECONDS" -lt "$deadline" ]; do
        waiting=0
        for node in "$@"; do
            node_running "$node" || {
                echo "cluster-start.sh: node $node exited" >&2
                show_logs "$@"
                return 2
            }
            node_synced "$node" "$size" || waiting=1
        done
        [ "$waiting" -eq 0 ] && return 0
        sleep 0.2
    done
    echo "cluster-start.sh: the cluster did not form in $timeout s" >&2
    show_logs "$@"
    return 1
}

# Node 1 makes the data, bootstraps the cluster and creates the account;
# nodes 2 and 3 start empty and join, one after the other receiving node
# 1's data by rsync (a donor serves one state transfer at a time). Copies of
# node 1's data would spare nothing: they lag behind the group by its
# configuration changes and still go through the state transfer script.
start_cluster() {
    local node
    choose_ports
    printf '%s\n' "${ORVAX_DB_SETTINGS:-}" >"$state/settings"
    for node in "${nodes[@]}"; do
        configure_node "$node"
        empty_datadir "$(node_datadir "$node")"
    done
    write_users_sql "$state/users.sql"
    echo "CREATE USER IF NOT EXISTS 'haproxy_check'@'127.0.0.1';" >>"$state/users.sql"
    if ! "$install_db" --defaults-file="$state/node1/my.cnf" "${as_user[@]}" --skip-test-db \
        --auth-root-authentication-method=socket >"$state/node1/install.log" 2>&1; then
        cat "$state/node1/install.log" >&2
        echo "cluster-start.sh: mariadb-install-db failed" >&2
        return 1
    fi
    start_node 1 --wsrep-new-cluster --init-file="$state/users.sql"
    wait_synced 1 1 || return
    start_node 2
    start_node 3
    wait_synced 3 2 3 1 || return
    cp "$state/node1.info" "$state/server.info"
    start_balancer
}

# The load balancer in front of the three nodes, started once they are
# synced; returns when it reaches the cluster.
start_balancer() {
    local port
    port=$(random_port $(cut -d' ' -f2- "$ports_file"))
    cat >"$state/balancer.cfg" <<EOF
global
    maxconn 256
defaults
    mode tcp
    timeout connect 2s
    timeout client 1h
    timeout server 1h
    retries 2
    option redispatch
listen galera
    bind 127.0.0.1:$port
    option mysql-check user haproxy_check post-41
    default-server inter 500ms fall 2 rise 2
    server node2 127.0.0.1:$(node_port 2 1) check
    server node3 127.0.0.1:$(node_port 3 1) check backup
    server node1 127.0.0.1:$(node_port 1 1) check backup
EOF
    "$haproxy" -f "$state/balancer.cfg" -p "$state/balancer.pid" -D >"$state/balancer.log" 2>&1 || {
        cat "$state/balancer.log" >&2
        echo "cluster-start.sh: haproxy did not start" >&2
        return 1
    }
    local deadline=$((SECONDS + timeout))
    until server_answers "$port"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "cluster-start.sh: haproxy on port $port does not reach the cluster" >&2
            return 1
        fi
        sleep 0.2
    done
    write_server_info "$state/balancer.info" "$port" ""
}

# The size of the cluster node N sees ("" when it does not answer).
seen_size() {
    "$mariadb" --no-defaults --protocol=tcp -h 127.0.0.1 -P "$(node_port "$1" 1)" -u orvax \
        -porvax-test --connect-timeout=2 -N -B -e "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'" \
        2>/dev/null | cut -f2
}

# Waits until the running nodes other than N no longer count N: a node that
# comes back while the others still hold its old self in their view finds
# itself partitioned from them and leaves again.
wait_dropped() {
    local node=$1 other running=()
    for other in "${nodes[@]}"; do
        [ "$other" != "$node" ] && node_running "$other" && running+=("$other")
    done
    local deadline=$((SECONDS + timeout))
    for other in "${running[@]}"; do
        until [ "$(seen_size "$other")" = "${#running[@]}" ]; do
            if [ "$SECONDS" -ge "$deadline" ]; then
                echo "cluster-start.sh: node $other still counts node $node" >&2
                return 1
            fi
            sleep 0.2
        done
    done
}

restart_node() {
    local node=$1
    if [ ! -f "$ports_file" ]; then
        echo "cluster-start.sh: no cluster in $state to join" >&2
        exit 1
    fi
    # On a loaded machine a joining node may miss the others' answers within
    # its time-outs, find itself alone and leave: it is started afresh.
    local attempt status
    for attempt in 1 2 3; do
        "$here/cluster-stop.sh" "$state" --node "$node"
        wait_dropped "$node" || exit 1
        configure_node "$node"
        empty_datadir "$(node_datadir "$node")"
        start_node "$node"
        status=0
        wait_synced 3 "$node" || status=$?
        [ "$status" -eq 2 ] || break
        echo "cluster-start.sh: node $node left while joining (attempt $attempt)" >&2
    done
    [ "$status" -eq 0 ] || exit 1
    [ "$node" -ne 1 ] || cp "$state/node1.info" "$state/server.info"
    echo "Galera node $node on 127.0.0.1:$(node_port "$node" 1) (pid $(cat "$state/node$node/server.pid")) joined again"
}

if [ -n "$only" ]; then
    restart_node "$only"
    exit 0
fi

# The ports are free when chosen but another program may take one before a
# node binds it; then that node exits and the cluster starts afresh.
for attempt in 1 2 3; do
    status=0
    start_cluster || status=$?
    if [ "$status" -eq 0 ]; then
        for node in "${nodes[@]}"; do
            echo "Galera node $node on 127.0.0.1:$(node_port "$node" 1) (pid $(cat "$state/node$node/server.pid"))"
        done
        echo "haproxy on 127.0.0.1:$(sed -n 's/^port=//p' "$state/balancer.info")"
        exit 0
    fi
    "$here/cluster-stop.sh" "$state"
    [ "$status" -eq 2 ] || break
done
echo "cluster-start.sh: the Galera test cluster did not start" >&2
exit 1
