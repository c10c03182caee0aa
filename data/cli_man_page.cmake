# Writes the manual page trelvane-cli(1) from the program's own help, with
# help2man: the main help, then a section for each subcommand made from that
# subcommand's help.
#   cmake -DCLI=... -DHELP2MAN=... -DVERSION=... -DOUTPUT=... -P cli_man_page.cmake
foreach(required CLI HELP2MAN VERSION OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "cli_man_page.cmake needs -D${required}=")
  endif()
endforeach()
get_filename_component(work "${OUTPUT}" DIRECTORY)
set(include_file "${work}/trelvane-cli.h2m")

# help2man indents examples and lists with .IP, where man would run their
# lines together: they are kept line by line.
function(keep_indented_lines text result)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(kept "")
  set(indented FALSE)
  foreach(line IN LISTS lines)
    if(indented AND line MATCHES "^\\.")
      string(APPEND kept ".fi\n")
      set(indented FALSE)
    endif()
    string(APPEND kept "${line}\n")
    if(line STREQUAL ".IP")
      string(APPEND kept ".nf\n")
      set(indented TRUE)
    endif()
  endforeach()
  if(indented)
    string(APPEND kept ".fi\n")
  endif()
  set(${result} "${kept}" PARENT_SCOPE)
endfunction()

# help2man runs "CLI --help"; --version-string keeps the CPU's kernel, which
# --version names, out of the page.
function(run_help2man help_option result)
  execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=1 --version-string=${VERSION}
            "--help-option=${help_option}" ${ARGN} "${CLI}"
    OUTPUT_VARIABLE page
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "help2man failed on \"${CLI} ${help_option}\"")
  endif()
  keep_indented_lines("${page}" page)
  set(${result} "${page}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE main_help RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "\"${CLI} --help\" failed")
endif()
# The subcommands are the indented words after "Subcommands:".
string(REGEX REPLACE ".*\nSubcommands:\n" "" listed "${main_help}")
string(REGEX REPLACE "\n\n.*" "" listed "${listed}")
string(REGEX MATCHALL "(^|\n)  [a-z]+" commands "${listed}")

set(sections "")
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  run_help2man("${command} --help" page)
  # Everything from the synopsis on, one level lower.
  string(FIND "${page}" ".SH SYNOPSIS\n" start)
  math(EXPR start "${start} + 13")
  string(SUBSTRING "${page}" ${start} -1 body)
  string(REPLACE ".SH DESCRIPTION\n" ".PP\n" body "${body}")
  string(REPLACE ".SH OPTIONS\n" ".SS \"Options:\"\n" body "${body}")
  string(REPLACE ".SH EXAMPLES\n" ".SS \"Examples:\"\n" body "${body}")
  string(TOUPPER "${command}" title)
  string(APPEND sections "[COMMAND ${title}]\n${body}\n")
endforeach()

file(WRITE "${include_file}" "${sections}"
[=[
[ENVIRONMENT]
.TP
.B TRELVANE_KERNEL
The engine picks the fastest set of loops the CPU supports (\fBavx512\fR,
\fBavx2\fR, \fBportable\fR); this variable forces one of them. A name this
CPU cannot run is named in a warning, and the best one is used.
\fBtrelvane\-cli \-\-version\fR shows the one in use.
[EXIT STATUS]
0 when done, 1 after an input or output failure (with \fB\-\-in\-place\fR or
\fBbatch\fR: when any file failed), 2 after a usage error.
[SEE ALSO]
.BR trelvane (1),
.BR iconv (1)
]=])

run_help2man(--help page
  "--name=convert Lithuanian text files between legacy charsets and UTF-8"
  "--include=${include_file}")
file(WRITE "${OUTPUT}" "${page}")
