#!/usr/bin/env bash
# Stops the Galera test cluster that cluster-start.sh started in STATE_DIR
# and its load balancer, or one node of it, and removes their data; the nodes' logs stay in
# STATE_DIR/nodeN/mariadb.log.
#
#   cluster-stop.sh STATE_DIR            every node
#   cluster-stop.sh STATE_DIR --node N   node N only (cluster-start.sh
#                                        --node N uses it before a restart)
#
# Each node is stopped by stop.sh (SIGTERM, SIGKILL after 30 s), all at
# once. A state transfer cut short by a killed node can leave its helpers
# behind (the joiner's rsync daemon on the node's port, the donor's
# wsrep_sst_rsync); those of this directory's nodes are ended too.
set -uo pipefail

state=${1:?usage: cluster-stop.sh STATE_DIR [--node N]}
[ -d "$state" ] || exit 0
state=$(cd "$state" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

node_dirs=()
if [ "${2:-}" = --node ]; then
    [ -d "$state/node${3:-}" ] && node_dirs=("$state/node$3")
else
    for dir in "$state"/node[0-9]; do
        [ -d "$dir" ] && node_dirs+=("$dir")
    done
fi

# The state transfer processes working on DATA (their command lines name it).
sst_helpers() {
    local data=$1 pid command
    for pid in $(pgrep -f -- "$data"); do
        command=$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null) || continue
        case $command in
            *wsrep_sst_*"$data"* | rsync*"$data"*) echo "$pid" ;;
        esac
    done
}

stop_sst_helpers() {
    local data=$1 pids
    mapfile -t pids < <(sst_helpers "$data")
    [ ${#pids[@]} -gt 0 ] || return 0
    kill -TERM "${pids[@]}" 2>/dev/null
    for _ in $(seq 1 50); do
        [ -n "$(sst_helpers "$data")" ] || return 0
        sleep 0.1
    done
    mapfile -t pids < <(sst_helpers "$data")
    [ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null
}

# The load balancer goes with the whole cluster.
if [ "${2:-}" != --node ] && [ -f "$state/balancer.pid" ]; then
    kill "$(cat "$state/balancer.pid")" 2>/dev/null
    rm -f "$state/balancer.pid" "$state/balancer.info"
fi

for dir in "${node_dirs[@]}"; do
    ORVAX_DB_KEEP='' "$here/stop.sh" "$dir" &
done
wait

for dir in "${node_dirs[@]}"; do
    data=$(sed -n 's/^datadir=//p' "$dir/my.cnf" 2>/dev/null)
    [ -n "$data" ] && stop_sst_helpers "$data"
    if [ -f "$dir/data.dir" ]; then
        rm -rf "$(cat "$dir/data.dir")"
        rm -f "$dir/data.dir"
    fi
    rm -f "$dir/server.pid" "$state/$(basename "$dir").info"
done
[ "${2:-}" = --node ] || rm -f "$state/server.info" "$state/ports"
exit 0
