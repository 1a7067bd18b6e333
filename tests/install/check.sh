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

# The recalled-items job on a fixture vault, by the installed program, over
# the load dates 01/03 to 04/03/2024. The fixture (tools/DemoVault.cpp, made
# afresh) puts there documents of the job's type code 01 and of 02; what the
# job must do with them is read from the database before it runs and written
# down from the record layout, never from the program: the flow file holds
# one SORTER record per document of type 01 of the range, in the order
# Condizione, Data_Carico, Prg, Doc_Prg: "S", the key (the serial, which the
# fixture makes as the ten-digit item number, as the program fills a missing
# one), the pocket four times, blanks to 30 characters, CR LF. Each dossier,
# in the order Data_Carico, Condizione, Prg, takes the next pocket from 2 to
# the last pocket (22, the settings' default), then from 2 again. Those
# documents, and no others, are stamped with batch 1, and the log's row 1
# names the range, its first and last dossier and its counts.
value() { sed -n "s/^$1=//p" "$server_info"; }
sql() {
    MYSQL_PWD=$(value password) mariadb --protocol=tcp -h "$(value host)" -P "$(value port)" \
        -u "$(value user)" -N -B -e "$1"
}
doc=VAULTDEMO.EFFETTI01_CA_240531_GUI_DOC
range="TC = '01' AND Data_Carico BETWEEN '2024-03-01' AND '2024-03-04'"
last_pocket=22

expected_flow() {
    sql "SELECT CONCAT('S', LPAD(Num_Effetto, 10, '0'), REPEAT(LPAD(2 + MOD(DENSE_RANK() OVER
        (ORDER BY Data_Carico, Condizione, Prg) - 1, $last_pocket - 1), 2, '0'), 4), SPACE(11))
        FROM $doc WHERE $range ORDER BY Condizione, Data_Carico, Prg, Doc_Prg" | sed 's/$/\r/'
}

expected_log() {
    sql "SELECT 1, '2024-03-01', '2024-03-04', MIN(Prg), MAX(Prg), COUNT(DISTINCT Num_Pratica),
        COUNT(*), (SELECT Num_Pratica FROM $doc WHERE Prg = MIN(d.Prg) LIMIT 1),
        (SELECT Num_Pratica FROM $doc WHERE Prg = MAX(d.Prg) LIMIT 1) FROM $doc d WHERE $range"
}

# Compares a file of what the job left with the one expected.
same() {
    local what=$1 expected=$2 actual=$3
    cmp -s "$expected" "$actual" ||
        fail "$what: not as the fixture's documents say ($expected against $actual):
$(diff "$expected" "$actual" | head -n 6)"
}

vault=$work/vault
sql "DROP DATABASE IF EXISTS VAULTDEMO"
if ! "$demo_writer" "$vault" "$server_info" "$(id -un)" >"$work/vault.log" 2>&1; then
    fail "the fixture vault could not be written: $(cat "$work/vault.log")"
elif [ "$(sql "SELECT COUNT(DISTINCT TC) FROM $doc WHERE Data_Carico BETWEEN '2024-03-01' AND
        '2024-03-04'")" != 2 ]; then
    fail "the fixture has no documents of another type code in the range"
else
    expected_flow >"$work/expected.NST"
    expected_log >"$work/expected.Orvax"
    sql "SELECT Num_Effetto, 1 FROM $doc WHERE $range ORDER BY Num_Effetto" >"$work/expected.stamps"
    status=0
    "$batch" --flow 1 --home "$vault" --from 01/03/2024 --to 04/03/2024 \
        >"$work/job.out" 2>"$work/job.err" || status=$?
    [ "$status" = 0 ] || fail "ExportOrvaxBatch --flow 1 exits $status: $(cat "$work/job.err")"
    flow=$vault/LAV/EFFETTI01_CA/240531/OrvaxBlocco_001.NST
    [ -f "$flow" ] || fail "no flow file $flow"
    [ -f "$flow" ] && same "the flow file" "$work/expected.NST" "$flow"
    sql "SELECT Num_Effetto, Lotto_Pres FROM $doc WHERE IFNULL(Lotto_Pres, 0) <> 0
        ORDER BY Num_Effetto" >"$work/actual.stamps"
    same "the stamped documents" "$work/expected.stamps" "$work/actual.stamps"
    sql "SELECT Progr, DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, Num_Pratiche,
        Num_Documenti, NumPraticaIn, NumPraticaFin FROM VAULTDEMO.Orvax ORDER BY Progr" \
        >"$work/actual.Orvax"
    same "the extraction log" "$work/expected.Orvax" "$work/actual.Orvax"
fi

[ "$failures" = 0 ] || exit 1
echo "installation checked: $stage"
