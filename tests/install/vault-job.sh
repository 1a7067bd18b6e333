# The recalled-items job on a fixture vault, as the installation tests run
# it with the installed program (tests/install/check.sh on Linux,
# tests/windows/installer-check.sh for the Windows installer, under wine).
# Sourced; the caller defines fail (report a failure and go on), and
#
#   write_vault HOME    writes the fixture vault into HOME (the demo vault's
#                       writer, its database made afresh on the test server)
#   run_job HOME        runs ExportOrvaxBatch --flow 1 from 01/03 to 04/03/2024
#
# then calls check_vault_job WORK SERVER_INFO HOME FOLDER, HOME as the
# program names the vault and FOLDER where this script finds it.
#
# The fixture (tools/DemoVault.cpp) puts documents of the job's type code 01
# and of 02 in the range; what the job must do with them is read from the
# database before it runs and written down from the record layout, never
# from the program: the flow file holds one SORTER record per document of
# type 01 of the range, in the order Condizione, Data_Carico, Prg, Doc_Prg:
# "S", the key (the serial, which the fixture makes as the ten-digit item
# number, as the program fills a missing one), the pocket four times, blanks
# to 30 characters, CR LF. Each dossier, in the order Data_Carico,
# Condizione, Prg, takes the next pocket from 2 to the last pocket (22, the
# settings' default), then from 2 again. Those documents, and no others, are
# stamped with batch 1, and the log's row 1 names the range, its first and
# last dossier and its counts.

vault_doc=VAULTDEMO.EFFETTI01_CA_240531_GUI_DOC
vault_range="TC = '01' AND Data_Carico BETWEEN '2024-03-01' AND '2024-03-04'"
vault_last_pocket=22

vault_sql() {
    local info=$1 query=$2
    value() { sed -n "s/^$1=//p" "$info"; }
    MYSQL_PWD=$(value password) mariadb --protocol=tcp -h "$(value host)" -P "$(value port)" \
        -u "$(value user)" -N -B -e "$query"
}

# Compares a file of what the job left with the one expected.
vault_same() {
    local what=$1 expected=$2 actual=$3
    cmp -s "$expected" "$actual" ||
        fail "$what: not as the fixture's documents say ($expected against $actual):
$(diff "$expected" "$actual" | head -n 6)"
}

check_vault_job() {
    local work=$1 info=$2 home=$3 folder=$4
    local doc=$vault_doc range=$vault_range
    vault_sql "$info" "DROP DATABASE IF EXISTS VAULTDEMO"
    if ! write_vault "$home" >"$work/vault.log" 2>&1; then
        fail "the fixture vault could not be written: $(cat "$work/vault.log")"
        return
    fi
    if [ "$(vault_sql "$info" "SELECT COUNT(DISTINCT TC) FROM $doc WHERE Data_Carico BETWEEN
            '2024-03-01' AND '2024-03-04'")" != 2 ]; then
        fail "the fixture has no documents of another type code in the range"
        return
    fi
    vault_sql "$info" "SELECT CONCAT('S', LPAD(Num_Effetto, 10, '0'), REPEAT(LPAD(2 + MOD(
        DENSE_RANK() OVER (ORDER BY Data_Carico, Condizione, Prg) - 1, $vault_last_pocket - 1),
        2, '0'), 4), SPACE(11)) FROM $doc WHERE $range
        ORDER BY Condizione, Data_Carico, Prg, Doc_Prg" | sed 's/$/\r/' >"$work/expected.NST"
    vault_sql "$info" "SELECT 1, '2024-03-01', '2024-03-04', MIN(Prg), MAX(Prg),
        COUNT(DISTINCT Num_Pratica), COUNT(*),
        (SELECT Num_Pratica FROM $doc WHERE Prg = MIN(d.Prg) LIMIT 1),
        (SELECT Num_Pratica FROM $doc WHERE Prg = MAX(d.Prg) LIMIT 1) FROM $doc d WHERE $range" \
        >"$work/expected.Orvax"
    vault_sql "$info" "SELECT Num_Effetto, 1 FROM $doc WHERE $range ORDER BY Num_Effetto" \
        >"$work/expected.stamps"
    local status=0
    run_job "$home" >"$work/job.out" 2>"$work/job.err" || status=$?
    [ "$status" = 0 ] || fail "ExportOrvaxBatch --flow 1 exits $status: $(cat "$work/job.err")"
    local flow=$folder/LAV/EFFETTI01_CA/240531/OrvaxBlocco_001.NST
    if [ -f "$flow" ]; then
        vault_same "the flow file" "$work/expected.NST" "$flow"
    else
        fail "no flow file $flow"
    fi
    vault_sql "$info" "SELECT Num_Effetto, Lotto_Pres FROM $doc WHERE IFNULL(Lotto_Pres, 0) <> 0
        ORDER BY Num_Effetto" >"$work/actual.stamps"
    vault_same "the stamped documents" "$work/expected.stamps" "$work/actual.stamps"
    vault_sql "$info" "SELECT Progr, DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin,
        Num_Pratiche, Num_Documenti, NumPraticaIn, NumPraticaFin FROM VAULTDEMO.Orvax
        ORDER BY Progr" >"$work/actual.Orvax"
    vault_same "the extraction log" "$work/expected.Orvax" "$work/actual.Orvax"
}
