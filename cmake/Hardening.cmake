# The hardening Debian builds its own packages with (dpkg-buildflags): checked
# buffer and string functions, stack protection, and relocations that are
# resolved at start and then made read-only. ELF targets with GCC or Clang
# only, and not under AddressSanitizer, whose checks fortified calls bypass.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  # _FORTIFY_SOURCE needs optimisation; glibc warns in every file at -O0.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>" -fstack-protector-strong)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
