# The tests of the Windows build (./vault windows, tree build-windows/): the
# layers' test programs cross-built for Windows plus windows_tests (the
# Windows behaviour itself, tests/windows/), each run whole under wine as one
# CTest test, against the private MariaDB server that the Linux fixture
# scripts start on this host (127.0.0.1 over TCP).
#
# Left out, each for a reason of its own (the README lists them):
# - PosixEnvTest: the POSIX Env, which the Windows build does not hold;
# - FaultRelayTest, BlockLifeJobTest and the tests named in
#   ORVAX_RELAY_TESTS: the fault relay reads the client's statements with
#   POSIX sockets and poll;
# - KroFileStagedTest, KroFileUtilitiesTest, RecalledJobTest,
#   RemittanceReportTest: their disk-fault Envs put a stream of glibc's
#   fopencookie between the program and the file;
# - KroDefDataTest: it makes a file immutable with a Linux system call;
# - BlockAgreementBatchTest, SharedVaultBatchTest: they start and kill batch
#   programs with posix_spawn and signals;
# - faults_tests, cluster_tests: they kill servers and Galera nodes with
#   signals; fuzz replays and ui_tests: the parsers' fuzzing is the Linux
#   build's, and there is no Qt for Windows here.
# The suites of the other servers (strict, encrypted, case-sensitive) stay
# on Linux too: each server costs its start-up, and the statements they
# check are the same on Windows.
set(ORVAX_LINUX_ONLY_TESTS
    platform/PosixEnvTest.cpp platform/FaultRelayTest.cpp app/BlockLifeJobTest.cpp
    records/KroFileStagedTest.cpp records/KroFileUtilitiesTest.cpp app/RecalledJobTest.cpp
    flows/RemittanceReportTest.cpp
    environment/KroDefDataTest.cpp batch/BlockAgreementBatchTest.cpp
    batch/SharedVaultBatchTest.cpp)
# Tests of the layers kept that go through the fault relay.
set(ORVAX_RELAY_TESTS "GatewayTest.AServerThatWentIsShownAndTheGatewayCarriesOn:\
GatewayTest.ALookUpThatFailsIsNotAnAbsentTable:GatewayTest.AFailedLookUpIsNoVerdict:\
VaultConnectionServerTest.AFailedLookUpOfTheLogStopsWithoutTouchingIt:\
PocketAssignmentTest.AServerGoneDuringTheAssignmentLeavesThePocketsAsTheyWere:\
RecalledItemsWriterTest.AServerGoneWhileReadingRecordsNothing")
set(ORVAX_OTHER_SERVER_SUITES "*StrictServer*.*:*TlsServer*.*:*CaseSensitiveServer*.*")

# The wine prefix, made once in the build tree before the first test, its
# wineserver running until the last.
set(wine_prefix_script ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine-prefix.sh)
add_test(NAME wine_start
         COMMAND ${wine_prefix_script} start ${ORVAX_WINE_PREFIX} ${ORVAX_WINE} ${ORVAX_WINESERVER})
add_test(NAME wine_stop
         COMMAND ${wine_prefix_script} stop ${ORVAX_WINE_PREFIX} ${ORVAX_WINE} ${ORVAX_WINESERVER})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# The client library beside the programs, where Windows looks for it first.
file(COPY ${ORVAX_MARIADB_DLL} DESTINATION ${CMAKE_BINARY_DIR})
file(COPY ${ORVAX_MARIADB_DLL} DESTINATION ${CMAKE_CURRENT_BINARY_DIR})

# ORVAX_TEST_SERVER names the server's file by its Linux path: wine reaches
# it through drive Z:, its mapping of the Linux root.
set(server_environment "ORVAX_TEST_SERVER=Z:${ORVAX_SERVER_STATE}/server.info")

# orvax_windows_test(NAME SOURCES... ): a test program run whole under wine.
function(orvax_windows_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE orvax_test_support GTest::gtest_main)
    add_test(NAME windows.${name}
             COMMAND ${name} --gtest_filter=-${ORVAX_OTHER_SERVER_SUITES}:${ORVAX_RELAY_TESTS})
    set_tests_properties(windows.${name} PROPERTIES FIXTURES_REQUIRED "wine;mariadb"
        ENVIRONMENT "${server_environment}" TIMEOUT 600)
endfunction()

foreach(layer IN LISTS ORVAX_LAYERS)
    file(GLOB layer_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp)
    foreach(excluded IN LISTS ORVAX_LINUX_ONLY_TESTS)
        list(REMOVE_ITEM layer_tests ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    if(layer_tests)
        orvax_windows_test(${layer}_tests ${layer_tests})
    endif()
endforeach()
# The suites that rebuild the operators' schema QuorvelNet take it in turn.
set_tests_properties(windows.db_tests windows.app_tests windows.batch_tests
                     PROPERTIES RESOURCE_LOCK QuorvelNet)

# What is Windows's own: drive and network paths, names differing by case,
# files held open by another program, the batch program's output in a file
# (the greeting over Winsock is platform_tests' MySqlGreetingTest).
file(GLOB windows_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.cpp)
orvax_windows_test(windows_tests ${windows_tests})
target_compile_definitions(windows_tests PRIVATE
    ORVAX_BATCH_PROGRAM="Z:$<TARGET_FILE:ExportOrvaxBatch>")
add_dependencies(windows_tests ExportOrvaxBatch)
# Its job rebuilds QuorvelNet too; C: as wine's Z: shows it, for the test of
# one file under two drives.
set_tests_properties(windows.windows_tests PROPERTIES RESOURCE_LOCK QuorvelNet
    ENVIRONMENT "${server_environment};ORVAX_WINE_DRIVE_C=Z:${ORVAX_WINE_PREFIX}/drive_c")

# The batch program's output in a console (a terminal wine makes a console
# of): accented words shown as they are.
add_test(NAME windows.console
         COMMAND env WINEPREFIX=${ORVAX_WINE_PREFIX} WINEDEBUG=-all
                 ${CMAKE_CURRENT_SOURCE_DIR}/windows/console-output.sh ${ORVAX_WINE}
                 $<TARGET_FILE:ExportOrvaxBatch> Z:${CMAKE_CURRENT_BINARY_DIR}/no-suite-home)
set_tests_properties(windows.console PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120)
