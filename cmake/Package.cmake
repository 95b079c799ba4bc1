# The runtime as a package: the headers a plug-in reaches under include/nhost/<layer>, the CMake
# package (nhost::nhost), nhost.pc; on Windows a zip of the program that starts as unpacked. The
# Debian packages are built by debian/ (dpkg-buildpackage), from this same installation.
include(CMakePackageConfigHelpers)

# Only what a plug-in includes, directly or through these: every other header (the engine, the
# writers, the datasets behind a query) stays private, so its classes' layouts are no part of the
# ABI. tests/install/run.sh compiles each of these alone against the installation.
set(NHOST_PUBLIC_HEADERS
  rtl/nhost_export.h rtl/SysUtils.h rtl/DateUtils.h
  db/Variant.h db/DB.h db/ClientDataSet.h db/Params.h
  dados/Backend.h dados/Connection.h dados/SQL.h dados/Rotinas.h
  report/PowerParam.h report/Report.h report/BaseDll.h report/Plugin.h)
foreach(H IN LISTS NHOST_PUBLIC_HEADERS)
  get_filename_component(D ${H} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/host/${H} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nhost/${D} COMPONENT dev)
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

if(WIN32)
  include(cmake/WindowsZip.cmake)
endif()
