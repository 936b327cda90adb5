# The zip for NSIS users, laid out to be unpacked over their NSIS folder.

install(TARGETS Tamble2 DESTINATION Plugins/x86-ansi)
install(FILES docs/quick-start.md docs/commands.md docs/limits.md SECURITY.md DESTINATION Docs/Tamble2)
install(FILES examples/demo.nsi DESTINATION Examples/Tamble2)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME Tamble-${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
