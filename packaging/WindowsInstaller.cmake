# The Windows installer, exportorvax-<version>-win64.exe, written by CPack's
# NSIS generator (cpack -G NSIS in build-windows/; ./vault package). It puts
# into the folder chosen (C:\Program Files\ExportOrvax by default):
#   bin\ExportOrvaxBatch.exe the job unattended (bin\ExportOrvax.exe as well
#                            when the build had a Qt for Windows)
#   bin\libmariadb.dll       MariaDB Connector/C, built from ../shared/deps,
#                            beside the programs, where Windows looks first
#   licences\COPYING.LIB     Connector/C's licence (LGPL 2.1)
#   licences\copyright.txt   the program's copyright
#   Uninstall.exe            NSIS's uninstaller, also listed in the system's
#                            "Apps" (Add/Remove Programs)
# The C and C++ runtimes are linked into the programs (-static), so no MinGW
# DLL is shipped. Silently: exportorvax-<version>-win64.exe /S /D=C:\Folder.
install(FILES ${ORVAX_MARIADB_DLL} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORVAX_MARIADB_DIR}/COPYING.LIB DESTINATION licences)
install(FILES copyright DESTINATION licences RENAME copyright.txt)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME ExportOrvax)
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sorter flows for the documents of a bank's vault")
set(CPACK_PACKAGE_FILE_NAME exportorvax-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ExportOrvax)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/copyright)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_DISPLAY_NAME "ExportOrvax ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "ExportOrvax ${PROJECT_VERSION}")
set(CPACK_NSIS_URL_INFO_ABOUT ${PROJECT_HOMEPAGE_URL})
set(CPACK_NSIS_CONTACT "assistenza@quorvel.example")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer (NSIS writes 32-bit ones unless told): the programs are
# 64-bit, and a 64-bit Windows runs it without its 32-bit layer (as
# wine64 does in the tests). It installs into Program Files for 64-bit
# programs.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
include(CPack)
