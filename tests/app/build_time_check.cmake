# The About tab's compilation date and time are written by the build step
# (app/build_time.cmake), from SOURCE_DATE_EPOCH in UTC when that is set, so
# that a reproducible build gives the same program.
#
# -DSCRIPT=<app/build_time.cmake> -DWORK_DIR=<folder>
set(header "${WORK_DIR}/trelvane_build_time.h")
file(REMOVE "${header}")
# SOURCE_DATE_EPOCH, then the texts the header must hold.
foreach(row
    "1700000000|kYear = 2023|kMonth = 111 - 100|kDay = 114 - 100|kHour = 122 - 100|kMinute = 113 - 100"
    "1000000000|kYear = 2001|kMonth = 109 - 100|kDay = 109 - 100|kHour = 101 - 100|kMinute = 146 - 100")
  string(REPLACE "|" ";" row "${row}")
  list(POP_FRONT row epoch)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${epoch}
                          "${CMAKE_COMMAND}" -DOUTPUT=${header} -P "${SCRIPT}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "build_time.cmake failed")
  endif()
  file(READ "${header}" text)
  foreach(expected IN LISTS row)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "SOURCE_DATE_EPOCH=${epoch}: no \"${expected}\" in\n${text}")
    endif()
  endforeach()
endforeach()
message("The build time follows SOURCE_DATE_EPOCH.")
