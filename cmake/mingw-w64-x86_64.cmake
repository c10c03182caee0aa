# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compiler (the posix
# thread model, for std::thread), and runs what it builds under Wine:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

# Libraries and headers come from the MinGW tree only: the host's /usr/include
# holds glibc's headers, which must never reach a Windows build.
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL beyond Windows' own: the C++ runtime, libgcc
# and winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and test discovery start the programs through Wine, in a Wine prefix
# of the build tree's own, never the user's ~/.wine.
find_program(TRELVANE_WINE NAMES wine64 wine wine-stable PATHS /usr/lib/wine)
if(TRELVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
      ${TRELVANE_WINE})
endif()
