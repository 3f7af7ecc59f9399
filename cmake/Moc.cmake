# veldor_moc(<target> <files…>)
# Runs moc on each file for the target: a header X.h gives moc_X.cpp, compiled
# with the target (empty when the header declares no Q_OBJECT class); a source
# X.cpp gives X.moc, which the source includes. moc is given the file alone,
# without the include paths: our classes need none of them, and following
# every Qt header a file includes took moc about a second per file, and the
# automatic moc run of each target as much again for scanning.
function(veldor_moc target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  # moc writes into the folder but does not make it; Ninja makes an output's
  # folder before its command, Make does not
  file(MAKE_DIRECTORY ${dir})
  foreach(file ${ARGN})
    get_filename_component(path ${file} ABSOLUTE)
    get_filename_component(base ${file} NAME_WE)
    if(file MATCHES "\\.h$")
      set(out ${dir}/moc_${base}.cpp)
    else()
      set(out ${dir}/${base}.moc)
    endif()
    add_custom_command(OUTPUT ${out} COMMAND Qt6::moc --no-notes ${path} -o ${out} DEPENDS ${path} Qt6::moc VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
