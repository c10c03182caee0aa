# Libraries below app/ must never link Qt. trelvane_keep_qt_free(target) checks
# the target's link libraries once the whole project has been read, so a Qt
# dependency added anywhere later still fails the configure step.
function(trelvane_check_qt_free target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(lib MATCHES "^Qt[0-9]*::" OR lib MATCHES "Qt[0-9]*(Core|Gui|Widgets)")
      message(FATAL_ERROR "${target} must stay Qt-free, but links ${lib}")
    endif()
  endforeach()
endfunction()

function(trelvane_keep_qt_free target)
  # Deferred arguments are expanded late; EVAL fixes the name now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL trelvane_check_qt_free [[${target}]])")
endfunction()

# trelvane_qt_free_library(NAME SOURCES file... [LINKS target...]): the static
# library trelvane_NAME (alias trelvane::NAME) of the calling folder, whose
# include/ is public and src/ private, linking LINKS publicly, kept Qt-free.
function(trelvane_qt_free_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  set(target trelvane_${name})
  add_library(${target} STATIC ${arg_SOURCES})
  add_library(trelvane::${name} ALIAS ${target})
  target_include_directories(${target}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(arg_LINKS)
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  endif()
  trelvane_keep_qt_free(${target})
endfunction()
