#!/usr/bin/env bash
# The wine prefix the Windows build's tests run in, inside the build tree.
#
#   wine-prefix.sh start PREFIX WINE WINESERVER
#   wine-prefix.sh stop PREFIX WINE WINESERVER
#
# start starts the prefix's wineserver for good (-p), so that each test
# program does not pay for starting one, boots the prefix (made the first
# time; a few seconds) and maps the share \\orvaxsrv\vault; stop ends that
# wineserver and its services. No display is used, and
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
        mkdir -p "$prefix"
        # A wineserver of this prefix still running (a run cut short) is
        # used as it is: -p then fails, and nothing is lost.
        "$wineserver" -p 2>/dev/null || true
        # wineboot makes the prefix (the first time) and starts its
        # services, which live as long as the wineserver. They inherit the
        # output of the program that starts them: a test's, CTest would wait
        # for them to end before the test does; the log's here.
        "$wine" wineboot --init >"$prefix.log" 2>&1 </dev/null
        # The network share \\orvaxsrv\vault of the tests: wine finds a UNC
        # path's share as dosdevices/unc/SERVER/SHARE, here a folder of C:.
        mkdir -p "$prefix/drive_c/orvax-share" "$prefix/dosdevices/unc/orvaxsrv"
        ln -sfn ../../../drive_c/orvax-share "$prefix/dosdevices/unc/orvaxsrv/vault"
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
