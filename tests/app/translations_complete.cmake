# Fails when a text of the window has no Lithuanian translation: lupdate
# reads the window's sources into a copy of the committed .ts file, which
# must then hold no unfinished message, and must not differ from the
# committed file (a text that changed or went away in the sources).
#
# -DLUPDATE=... -DPROJECT=<the .lupdate project .cmake file>
# -DGENERATOR=<GenerateLUpdateProject.cmake> -DTS_FILE=... -DWORK_DIR=...
# -DALIAS=<lupdate's -tr-function-alias for the Qt-free code's marked texts>
file(MAKE_DIRECTORY "${WORK_DIR}")
set(json "${WORK_DIR}/project.json")
set(copy "${WORK_DIR}/trelvane_lt.ts")
execute_process(COMMAND "${CMAKE_COMMAND}" -DIN_FILE=${PROJECT} -DOUT_FILE=${json} -P "${GENERATOR}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot describe the sources for lupdate")
endif()
configure_file("${TS_FILE}" "${copy}" COPYONLY)
execute_process(COMMAND "${LUPDATE}" -project "${json}" -ts "${copy}" -no-obsolete -locations none
                        -tr-function-alias "${ALIAS}"
                OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE result)
message("${report}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed")
endif()
file(READ "${copy}" updated)
string(REGEX MATCHALL "type=\"unfinished\"" unfinished "${updated}")
list(LENGTH unfinished unfinished_count)
if(unfinished_count GREATER 0)
  message(FATAL_ERROR "${unfinished_count} text(s) without a Lithuanian translation; "
                      "run `cmake --build build --target update_translations` and translate them in ${TS_FILE}")
endif()
file(READ "${TS_FILE}" committed)
if(NOT committed STREQUAL updated)
  message(FATAL_ERROR "${TS_FILE} is not up to date with the sources; "
                      "run `cmake --build build --target update_translations`")
endif()
message("Every text of the window has a Lithuanian translation.")
