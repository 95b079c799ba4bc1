# The runtime as a package: headers under include/nhost/<layer>, the CMake package (nhost::nhost),
# nhost.pc, and a Debian package of the whole installation through CPack.
include(CMakePackageConfigHelpers)

foreach(L IN LISTS NHOST_LAYERS)
  file(GLOB H ${CMAKE_SOURCE_DIR}/host/${L}/*.h)
  install(FILES ${H} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nhost/${L} COMPONENT dev)
endforeach()

install(TARGETS nhost EXPORT nhostTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT nhostTargets NAMESPACE nhost:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nhost COMPONENT dev)
export(EXPORT nhostTargets NAMESPACE nhost:: FILE ${CMAKE_BINARY_DIR}/nhostTargets.cmake)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/nhostConfig.cmake.in
  ${CMAKE_BINARY_DIR}/nhostConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nhost)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/nhostConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/nhostConfig.cmake ${CMAKE_BINARY_DIR}/nhostConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nhost COMPONENT dev)

file(RELATIVE_PATH NHOST_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" NHOST_PC_TO_PREFIX "${NHOST_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/nhost.pc.in ${CMAKE_BINARY_DIR}/nhost.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/nhost.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

set(CPACK_PACKAGE_NAME ficha)
set(CPACK_PACKAGE_VENDOR "Ficha de Registro")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ficha de Registro de Empregado: plug-in, host runtime (nhost) and the ficha program")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Equipe da Ficha de Registro <ficha@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The library dependencies come from the binaries themselves (dpkg-shlibdeps), so the package
# says exactly which Debian libraries a clean machine must have.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES OFF)
include(CPack)
