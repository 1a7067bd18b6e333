#!/usr/bin/env bash
# The installation as a workstation gets it: installs the build tree into a
# staging folder with cmake --install, checks the layout, the desktop entry
# (desktop-file-validate), the AppStream metadata (appstreamcli), the manual
# pages (groff, every warning on) and runs the installed ExportOrvaxBatch:
# --version, --help and the recalled-items job on a fixture vault (the demo
# vault's writer, on the test server), whose flow file, stamps and log are
# compared with the documents the fixture put in the range.
#
#   check.sh BUILD_DIR WORK_DIR SERVER_INFO DEMO_WRITER VERSION SUITE_HOME
#
# VERSION is the build's version, SUITE_HOME the suite home the desktop
# entry must start the window in. Prints what failed and exits 1 at the end.
set -uo pipefail

build=${1:?usage: check.sh BUILD_DIR WORK_DIR SERVER_INFO DEMO_WRITER VERSION SUITE_HOME}
work=${2:?}
server_info=${3:?}
demo_writer=${4:?}
version=${5:?}
suite_home=${6:?}

app_id=example.quorvel.ExportOrvax
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
stage=$work/usr
if ! cmake --install "$build" --prefix "$stage" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAILED: cmake --install" >&2
    exit 1
fi

# The layout: these files and no others.
expected="bin/ExportOrvax
bin/ExportOrvaxBatch
share/applications/$app_id.desktop
share/doc/exportorvax/changelog.gz
share/doc/exportorvax/copyright
share/icons/hicolor/scalable/apps/$app_id.svg
share/man/man1/ExportOrvax.1.gz
share/man/man1/ExportOrvaxBatch.1.gz
share/metainfo/$app_id.metainfo.xml"
actual=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] ||
    fail "installed files differ from the layout:$(diff <(echo "$expected") <(echo "$actual"))"
for program in ExportOrvax ExportOrvaxBatch; do
    [ -x "$stage/bin/$program" ] || fail "bin/$program is not executable"
done

# The desktop entry: valid, in both languages, starting the window in the
# suite's home with the installed icon.
desktop=$stage/share/applications/$app_id.desktop
if [ -f "$desktop" ]; then
    report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate reports: $report"
    for key in Name 'Name\[it\]' Comment 'Comment\[it\]'; do
        grep -q "^$key=." "$desktop" || fail "desktop entry: no $key"
    done
    grep -qx "Exec=ExportOrvax" "$desktop" || fail "desktop entry: Exec is not ExportOrvax"
    grep -qx "Path=$suite_home" "$desktop" || fail "desktop entry: Path is not $suite_home"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$stage/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "desktop entry: icon $icon is not installed"
fi

# The AppStream metadata: valid, for this desktop entry and this version.
metainfo=$stage/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
    report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
        fail "appstreamcli validate: $report"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "metadata: not launched by $app_id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "metadata: no release $version"
fi

# The manual pages render without a warning, carry the version, and the
# batch runner's names every option its usage names. render sets "rendered"
# rather than printing: a failure counted in a command substitution's
# subshell would be lost.
rendered=
render() {
    rendered=$(gzip -dc "$1" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -rHY=0 -P -cbou \
        2>"$work/groff.log") || fail "groff could not render $(basename "$1")"
    if [ -s "$work/groff.log" ]; then
        fail "groff warns about $(basename "$1"): $(cat "$work/groff.log")"
    fi
}
for page in ExportOrvax ExportOrvaxBatch; do
    file=$stage/share/man/man1/$page.1.gz
    [ -f "$file" ] || continue
    render "$file"
    grep -q "ExportOrvax $version" <<<"$rendered" || fail "$page(1) does not carry version $version"
    grep -q "^NAME" <<<"$rendered" || fail "$page(1) has no NAME section"
done

# The installed batch runner.
batch=$stage/bin/ExportOrvaxBatch
out=$("$batch" --version 2>&1) || fail "ExportOrvaxBatch --version exits $?"
[ "$out" = "ExportOrvaxBatch $version" ] || fail "ExportOrvaxBatch --version prints \"$out\""
usage=$("$batch" --help 2>&1) || fail "ExportOrvaxBatch --help exits $?"
grep -q "^usage: ExportOrvaxBatch --flow N" <<<"$usage" || fail "ExportOrvaxBatch --help: $usage"
render "$stage/share/man/man1/ExportOrvaxBatch.1.gz"
for option in $(grep -o -- '--[a-z]*' <<<"$usage" | sort -u); do
    grep -q -- "$option" <<<"$rendered" || fail "ExportOrvaxBatch(1) lacks $option"
done

# The recalled-items job on a fixture vault by the installed program
# (tests/install/vault-job.sh).
. "$(dirname "$0")/vault-job.sh"
write_vault() { "$demo_writer" "$1" "$server_info" "$(id -un)"; }
run_job() { "$batch" --flow 1 --home "$1" --from 01/03/2024 --to 04/03/2024; }
check_vault_job "$work" "$server_info" "$work/vault" "$work/vault"

[ "$failures" = 0 ] || exit 1
echo "installation checked: $stage"
