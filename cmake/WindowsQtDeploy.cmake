# What trelvane.exe needs beside it on Windows, installed with it (and so in
# the zip and the installer): the Qt DLLs, the windows platform plugin, the
# Windows styles, the MinGW C++ runtime that Qt and the program share, Qt's
# Lithuanian texts, a qt.conf that points Qt at this folder, and Qt's licence.
#
# Qt's licence: ${TRELVANE_QT_LICENSE_DIR}, which scripts/build-qt-windows.sh
# fills with the LGPL-3.0 and GPL-3.0 texts, Debian's copyright file of the
# source package and a note of which source it is.

# The compiler's own C++ runtime DLLs (libstdc++, libgcc, winpthreads).
function(trelvane_cxx_runtime_dlls out)
  set(dlls "")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The compiler does not know where ${dll} is (got \"${path}\")")
    endif()
    file(REAL_PATH "${path}" path)
    list(APPEND dlls "${path}")
  endforeach()
  set(${out} "${dlls}" PARENT_SCOPE)
endfunction()

function(trelvane_imported_file target out)
  get_target_property(path ${target} IMPORTED_LOCATION_RELEASE)
  if(NOT path)
    get_target_property(path ${target} IMPORTED_LOCATION)
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(trelvane_install_qt_runtime)
  foreach(module Core Gui Widgets)
    install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
  endforeach()
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
  if(TARGET Qt6::QWindowsVistaStylePlugin)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
  endif()
  trelvane_cxx_runtime_dlls(runtime)
  install(FILES ${runtime} DESTINATION .)

  # Qt's own texts are data, the same on every system: the host's catalogue
  # of the same Qt version serves (Debian: qt6-translations-l10n).
  set(TRELVANE_QT_TRANSLATIONS_DIR "/usr/share/qt6/translations" CACHE PATH
      "Folder holding Qt's qt_lt.qm, deployed beside trelvane.exe")
  if(EXISTS "${TRELVANE_QT_TRANSLATIONS_DIR}/qt_lt.qm")
    install(FILES "${TRELVANE_QT_TRANSLATIONS_DIR}/qt_lt.qm" DESTINATION translations)
  else()
    message(WARNING "No qt_lt.qm in ${TRELVANE_QT_TRANSLATIONS_DIR}: Qt's dialogs will not speak Lithuanian")
  endif()
  # Without it Qt takes its prefix from the folder above Qt6Core.dll.
  install(FILES ${PROJECT_SOURCE_DIR}/data/windows/qt.conf DESTINATION .)

  get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
  set(TRELVANE_QT_LICENSE_DIR "${qt_prefix}/licenses" CACHE PATH
      "Folder with Qt's licence texts and its source's whereabouts, shipped in licenses/Qt")
  if(EXISTS "${TRELVANE_QT_LICENSE_DIR}/SOURCE.txt")
    file(GLOB texts "${TRELVANE_QT_LICENSE_DIR}/*.txt")
    install(FILES ${texts} DESTINATION licenses/Qt)
  else()
    message(WARNING "No Qt licence folder (${TRELVANE_QT_LICENSE_DIR}/SOURCE.txt): "
                    "the package would ship Qt without its licence")
  endif()
endfunction()

# Programs run in the build tree (the window's tests, under Wine) find what
# they need beside them, as the installed window does: copied at configure
# time into `folder`, with the offscreen platform plugin besides.
function(trelvane_copy_qt_runtime folder)
  set(dlls "")
  foreach(target Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Test)
    if(TARGET ${target})
      trelvane_imported_file(${target} path)
      list(APPEND dlls "${path}")
    endif()
  endforeach()
  trelvane_cxx_runtime_dlls(runtime)
  file(COPY ${dlls} ${runtime} ${PROJECT_SOURCE_DIR}/data/windows/qt.conf DESTINATION "${folder}")
  foreach(plugin QWindowsIntegrationPlugin QOffscreenIntegrationPlugin QMinimalIntegrationPlugin)
    trelvane_imported_file(Qt6::${plugin} path)
    file(COPY "${path}" DESTINATION "${folder}/platforms")
  endforeach()
  if(TARGET Qt6::QWindowsVistaStylePlugin)
    trelvane_imported_file(Qt6::QWindowsVistaStylePlugin path)
    file(COPY "${path}" DESTINATION "${folder}/styles")
  endif()
  if(EXISTS "${TRELVANE_QT_TRANSLATIONS_DIR}/qt_lt.qm")
    file(COPY "${TRELVANE_QT_TRANSLATIONS_DIR}/qt_lt.qm" DESTINATION "${folder}/translations")
  endif()
endfunction()
