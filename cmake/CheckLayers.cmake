# Fails when a file of src/<LAYER> includes a header of a folder of src/ that
# the layer may not use. Run by the build for each layer (src/CMakeLists.txt).
#   SOURCE_DIR  src/        LAYER  the folder (platform/db, common, …)
#   USES        folders it may use, separated by ","
#   ALLOW       one header of another folder it may include anyway
#   STAMP       file written when the check passes
cmake_minimum_required(VERSION 3.22)
string(REPLACE "," ";" allowed "${USES}")
list(APPEND allowed "${LAYER}")
file(GLOB files "${SOURCE_DIR}/${LAYER}/*.cpp" "${SOURCE_DIR}/${LAYER}/*.h")
set(refused "")
foreach(file ${files})
  # both forms: #include "common/Jd.h" and #include <common/Jd.h>
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    if(header MATCHES "^platform/([^/]+)/")
      set(layer "platform/${CMAKE_MATCH_1}")
    elseif(header MATCHES "^([^/]+)/")
      set(layer "${CMAKE_MATCH_1}")
    else()
      continue()  # a header beside the file, or a system header (<QString>)
    endif()
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}" OR layer IN_LIST allowed OR header STREQUAL "${ALLOW}")
      continue()
    endif()
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    string(APPEND refused "\n  src/${shown}: ${line} (${LAYER} may not use ${layer})")
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "Includes across layers:${refused}")
endif()
file(WRITE "${STAMP}" "")
