# Programs that load Qt's DLLs link the C++ runtime as DLLs too: Qt for
# MinGW uses libstdc++-6.dll, and a second, static copy in the program would
# give one process two heaps of C++ objects and two sets of exception tables.
# The toolchain's "-static" (cmake/mingw-w64-x86_64.cmake) is dropped for the
# programs of the directory that includes this.
if(MINGW)
  string(REGEX REPLACE "(^| )-static( |$)" " " CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
endif()
