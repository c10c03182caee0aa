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
