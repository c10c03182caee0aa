# Run by CPack on its staging folder before it packs (CPACK_PRE_BUILD_SCRIPTS):
# takes the compiler's identification (.comment) out of every program, as
# Debian strips its own packages; CPack's stripping leaves it in.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_TRELVANE_OBJCOPY}" --remove-section=.comment "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
