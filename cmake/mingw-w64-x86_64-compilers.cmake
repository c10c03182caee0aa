# Debian's MinGW-w64 compilers for 64-bit Windows (the posix thread model,
# for std::thread), finding libraries and headers in the MinGW tree only:
# the host's /usr/include holds glibc's headers, which must never reach a
# Windows build. The project's toolchain file and the Qt for Windows build
# (scripts/build-qt-windows.sh) both start from it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRELVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRELVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
