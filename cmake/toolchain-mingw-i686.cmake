# 32-bit Windows with Debian's mingw-w64 compilers (the posix thread model, which std::thread and
# std::mutex need). Programs built with it run here under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FICHA_MINGW_TRIPLET i686-w64-mingw32)

set(CMAKE_C_COMPILER ${FICHA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FICHA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FICHA_MINGW_TRIPLET}-windres)

# Only the target's own libraries and headers; the host's /usr/include must never leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${FICHA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and test discovery run the programs under wine when it is there.
find_program(FICHA_WINE NAMES wine)
if(FICHA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FICHA_WINE})
endif()
