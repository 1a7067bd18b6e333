#!/usr/bin/env bash
# The wine prefix the Windows build's tests run in, inside the build tree.
#
#   wine-prefix.sh start PREFIX WINE WINESERVER
#   wine-prefix.sh stop PREFIX WINE WINESERVER
#
# start makes the prefix the first time (wineboot; about 20 seconds) and
# starts its wineserver for good (-p), so that each test program does not
# pay for starting one; stop ends that wineserver. No display is used, and
# wine's Mono and Gecko are not installed (nothing here needs them).
set -euo pipefail

action=${1:?usage: wine-prefix.sh start|stop PREFIX WINE WINESERVER}
prefix=${2:?prefix}
wine=${3:?wine}
wineserver=${4:?wineserver}

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY

case "$action" in
    start)
        if [ ! -f "$prefix/system.reg" ]; then
            mkdir -p "$prefix"
            "$wine" wineboot --init >"$prefix.log" 2>&1
        fi
        "$wineserver" -p
        ;;
    stop)
        [ -d "$prefix" ] || exit 0
        "$wineserver" -k 2>/dev/null || true
        ;;
    *)
        echo "wine-prefix.sh: start or stop" >&2
        exit 2
        ;;
esac
