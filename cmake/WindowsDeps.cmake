# What the Windows cross-build links, made from what Debian ships: SQLite compiled here from the
# amalgamation generated out of Debian's sqlite3 source package, GoogleTest from its packaged
# sources, and the header-only nlohmann-json and CLI11 seen through a folder of their own (adding
# /usr/include to a cross-build would bring the host's C library headers along).
set(FICHA_SQLITE_DIR "${CMAKE_BINARY_DIR}/_deps/sqlite" CACHE PATH "Folder with sqlite3.c and sqlite3.h")
if(NOT EXISTS "${FICHA_SQLITE_DIR}/sqlite3.c")
  message(STATUS "Generating the SQLite amalgamation from Debian's source package in ${FICHA_SQLITE_DIR}")
  execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/tools/win/sqlite-amalgamation.sh" "${FICHA_SQLITE_DIR}"
                  RESULT_VARIABLE _sqlite_rc)
  if(NOT _sqlite_rc EQUAL 0)
    message(FATAL_ERROR "No SQLite source for the Windows build (see tools/win/sqlite-amalgamation.sh)")
  endif()
endif()
enable_language(C)
add_library(ficha_sqlite3 STATIC "${FICHA_SQLITE_DIR}/sqlite3.c")
target_include_directories(ficha_sqlite3 SYSTEM PUBLIC "${FICHA_SQLITE_DIR}")
# Column metadata as Debian builds its own libsqlite3: a query's columns are traced to their tables.
target_compile_definitions(ficha_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_ENABLE_COLUMN_METADATA)
target_compile_options(ficha_sqlite3 PRIVATE -w)
set_target_properties(ficha_sqlite3 PROPERTIES POSITION_INDEPENDENT_CODE OFF)
add_library(SQLite::SQLite3 ALIAS ficha_sqlite3)

set(_hdr "${CMAKE_BINARY_DIR}/_deps/include")
file(MAKE_DIRECTORY "${_hdr}")
foreach(_dir nlohmann CLI)
  if(NOT EXISTS "/usr/include/${_dir}")
    message(FATAL_ERROR "/usr/include/${_dir} missing: install nlohmann-json3-dev and libcli11-dev")
  endif()
  if(NOT EXISTS "${_hdr}/${_dir}")
    file(CREATE_LINK "/usr/include/${_dir}" "${_hdr}/${_dir}" SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_hdr}")
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${_hdr}")

set(FICHA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
if(EXISTS "${FICHA_GTEST_SOURCE}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${FICHA_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
  # Its own build defines the GTest:: names the tests link.
  set(GTest_FOUND TRUE)
endif()

# The compiler's own runtime DLLs beside the programs, so they start under wine or on Windows
# without a PATH; the runtime is shared so that exceptions cross from the DLLs into the program.
foreach(_dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll} OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}")
    find_file(_path_${_dll} ${_dll} PATHS /usr/${FICHA_MINGW_TRIPLET}/lib /usr/lib/gcc/${FICHA_MINGW_TRIPLET} NO_DEFAULT_PATH)
    set(_path "${_path_${_dll}}")
  endif()
  if(EXISTS "${_path}")
    file(COPY "${_path}" DESTINATION "${CMAKE_BINARY_DIR}/bin")
  else()
    message(WARNING "${_dll} not found; the programs may not start outside this build")
  endif()
endforeach()
