#!/usr/bin/env bash
# The batch program's output in a Windows console: wine gives a console
# program started in a terminal a console of its own, and script(1) gives
# it the terminal. The program is run on a suite home that does not exist,
# so that it prints the path manager's status, accented words included;
# the console must show them as they are ("è", never "Ã¨").
#
#   console-output.sh WINE PROGRAM MISSING_HOME
#
# The wine prefix comes from WINEPREFIX.
set -euo pipefail

wine=${1:?usage: console-output.sh WINE PROGRAM MISSING_HOME}
program=${2:?program}
home=${3:?home}

# What the terminal received, its escape sequences (cursor, colours) taken
# out; the program fails (exit 1: no suite there), which is expected.
shown=$( (script -qec "'$wine' '$program' --flow 1 --home '$home' --from 01/03/2024 --to 02/03/2024" \
              /dev/null </dev/null || true) | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tr -d '\r')
expected="Bit 20) Il server non è ancora stato istanziato"
if ! grep -qF "$expected" <<<"$shown"; then
    echo "console-output.sh: the console did not show \"$expected\"; it showed:" >&2
    echo "$shown" >&2
    exit 1
fi
echo "the console showed: $expected"
