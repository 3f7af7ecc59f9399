# Runs cmake/CheckLayers.cmake on a tree of a few files and checks what it
# refuses; then checks that a layer's include folder reaches only the
# folders it may use.
cmake_minimum_required(VERSION 3.22)
set(failures "")

function(check_layer expect_ok include_line)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/src/common/Helper.h "#pragma once\n")
  file(WRITE ${WORK}/src/platform/files/Low.h "#pragma once\n")
  file(WRITE ${WORK}/src/platform/db/Conn.cpp "#include \"platform/db/Conn.h\"\n#include <QString>\n${include_line}\n")
  file(WRITE ${WORK}/src/platform/db/Conn.h "#pragma once\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK}/src -DLAYER=platform/db -DUSES=platform/files
                  -DSTAMP=${WORK}/stamp -P ${CHECK}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect_ok AND NOT rc EQUAL 0)
    set(failures "${failures}\n  refused: ${include_line}: ${err}" PARENT_SCOPE)
  elseif(NOT expect_ok AND (rc EQUAL 0 OR NOT err MATCHES "platform/db may not use common"))
    set(failures "${failures}\n  let through: ${include_line}" PARENT_SCOPE)
  endif()
endfunction()

check_layer(FALSE "#include \"common/Helper.h\"")
check_layer(FALSE "#include <common/Helper.h>")
check_layer(FALSE "  #  include   <common/Helper.h>  // spaced")
check_layer(TRUE "#include <platform/files/Low.h>")
check_layer(TRUE "#include \"platform/files/Low.h\"")
check_layer(TRUE "#include <sys/types.h>")

# what the build made: the database layer's folder reaches its own and the
# files layer, nothing of the fee system
set(db ${INCLUDES}/veldor_platform_db)
if(EXISTS ${db})
  foreach(reached platform/db platform/files)
    if(NOT EXISTS ${db}/${reached}/)
      set(failures "${failures}\n  ${db} does not reach ${reached}")
    endif()
  endforeach()
  foreach(unreached common schema platform/ui platform/xls shell)
    if(EXISTS ${db}/${unreached})
      set(failures "${failures}\n  ${db} reaches ${unreached}")
    endif()
  endforeach()
  if(NOT EXISTS ${INCLUDES}/veldor_platform_xls/platform/xls OR EXISTS ${INCLUDES}/veldor_platform_xls/platform/ui)
    set(failures "${failures}\n  the workbook layer reaches the widgets")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "Layer check:${failures}")
endif()
