# Run by CPack on its staging folder before it packs (CPACK_PRE_BUILD_SCRIPTS):
# takes the compiler's identification (.comment) out of every program, as
# Debian strips its own packages; CPack's stripping leaves it in. On Windows
# the DLLs beside the programs (Qt, the C++ runtime), which CPack does not
# strip, lose their symbols too: the unstripped C++ runtime alone is 23 MB.
set(staging "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(CPACK_TRELVANE_WINDOWS)
  file(GLOB_RECURSE programs "${staging}/*.exe" "${staging}/*.dll")
else()
  file(GLOB programs "${staging}/bin/*")
endif()
foreach(program IN LISTS programs)
  if(CPACK_TRELVANE_WINDOWS)
    execute_process(COMMAND "${CPACK_TRELVANE_STRIP}" --strip-unneeded "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND "${CPACK_TRELVANE_OBJCOPY}" --remove-section=.comment "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
