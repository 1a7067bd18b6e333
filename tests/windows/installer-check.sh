#!/usr/bin/env bash
# The Windows installer as a workstation gets it, under wine: installed
# silently into a folder of its own, its files checked, the installed
# ExportOrvaxBatch.exe run (--version, then the recalled-items job on a
# fixture vault written by the demo vault's writer for Windows, on a private
# test server; tests/install/vault-job.sh says what the job must leave), and
# uninstalled silently, which must leave nothing of what it installed.
#
#   installer-check.sh INSTALLER BUILD_DIR VERSION
#
# BUILD_DIR is the Windows build tree (its wine prefix, orvax_demo_vault.exe);
# its folder installer-test/ keeps what the check wrote. Prints what failed
# and exits 1 at the end.
set -uo pipefail

installer=${1:?usage: installer-check.sh INSTALLER BUILD_DIR VERSION}
build=${2:?}
version=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(dirname "$here")
work=$build/installer-test
prefix=$build/wine
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
"$here/wine-prefix.sh" start "$prefix" "$wine" "$wineserver"
"$tests/server/start.sh" "$work/mariadb" >/dev/null
trap '"$tests/server/stop.sh" "$work/mariadb"; "$here/wine-prefix.sh" stop "$prefix" "$wine" "$wineserver"' EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY

target='C:\ExportOrvaxTest'
folder=$prefix/drive_c/ExportOrvaxTest
rm -rf "$folder" "$prefix/drive_c/orvax-vault"

# Silently into the folder given (/D= comes last, unquoted, as NSIS wants).
"$wine" "$installer" /S "/D=$target" || fail "the installer exits $?"
files() { (cd "$folder" 2>/dev/null && find . -type f | sed 's|^\./||' | sort); }
expected="Uninstall.exe
bin/ExportOrvaxBatch.exe
bin/libmariadb.dll
licences/COPYING.LIB
licences/copyright.txt"
[ "$(files)" = "$expected" ] ||
    fail "installed files differ from the layout:$(diff <(echo "$expected") <(files))"

batch="$target\\bin\\ExportOrvaxBatch.exe"
out=$("$wine" "$batch" --version 2>&1 | tr -d '\r') || fail "ExportOrvaxBatch --version exits $?"
[ "$out" = "ExportOrvaxBatch $version" ] || fail "ExportOrvaxBatch --version prints \"$out\""

. "$tests/install/vault-job.sh"
write_vault() { "$wine" "$build/orvax_demo_vault.exe" "$1" "Z:$work/mariadb/server.info" "$(id -un)"; }
run_job() { "$wine" "$batch" --flow 1 --home "$1" --from 01/03/2024 --to 04/03/2024; }
check_vault_job "$work" "$work/mariadb/server.info" 'C:\orvax-vault' "$prefix/drive_c/orvax-vault"

# In place (_?=): the uninstaller otherwise hands over to a copy of itself
# and returns at once. It cannot remove itself while it runs.
"$wine" "$folder/Uninstall.exe" /S "_?=$target" || fail "the uninstaller exits $?"
[ "$(files)" = "Uninstall.exe" ] || fail "the uninstaller left: $(files | tr '\n' ' ')"

[ "$failures" = 0 ] || exit 1
echo "Windows installer checked: $installer"
