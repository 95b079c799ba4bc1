# The Windows zip (cpack -G ZIP in build/win): bin/ holds ficha.exe, libnhost.dll, the plug-in and
# the compiler's runtime DLLs, so the program starts wherever the folder is unpacked; share/ficha
# the data; include/, lib/ and lib/cmake/nhost what a Windows plug-in is built against. Every
# binary is stripped.
foreach(_dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  if(EXISTS "${CMAKE_BINARY_DIR}/bin/${_dll}")
    install(FILES "${CMAKE_BINARY_DIR}/bin/${_dll}" DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    # install/strip leaves files that are no targets as they are; the compiler's DLLs carry symbols.
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_dll}\")"
            COMPONENT runtime)
  endif()
endforeach()
# The runtime's headers include nlohmann-json, which a cross-build cannot take from the machine's
# /usr/include: the zip brings the header-only library, and nhostConfig.cmake uses it.
install(DIRECTORY /usr/include/nlohmann DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(EXISTS /usr/share/doc/nlohmann-json3-dev/copyright)
  install(FILES /usr/share/doc/nlohmann-json3-dev/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nlohmann-json COMPONENT dev)
endif()
# The toolchain this build used, so a plug-in can be cross-built from the zip alone.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-i686.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nhost COMPONENT dev)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ficha)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ficha-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
