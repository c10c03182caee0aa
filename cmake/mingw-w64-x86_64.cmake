# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compiler (the posix
# thread model, for std::thread), and runs what it builds under Wine:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-compilers.cmake)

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
