# Installs the build in BUILD_DIR under PREFIX (emptied first) and checks that the
# programs and every file of the desktop integration are where the desktop looks.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
  bin/dbf-derbalon
  bin/dbf-derbalon-cli
  share/bash-completion/completions/dbf-derbalon-cli
  share/man/man1/dbf-derbalon-cli.1.gz
  share/applications/dbf-derbalon.desktop
  share/icons/hicolor/scalable/apps/dbf-derbalon.svg
  share/metainfo/${APP_ID}.metainfo.xml
  share/man/man1/dbf-derbalon.1.gz)
foreach(path ${expected})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files differ:\n  ${installed}\nexpected:\n  ${expected}")
endif()
# The entry starts the installed program, which the desktop finds on the PATH.
file(STRINGS ${PREFIX}/share/applications/dbf-derbalon.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=dbf-derbalon %F")
  message(FATAL_ERROR "unexpected ${exec}")
endif()
