# The layering check tried on a small house (data/house) with one fault of each kind: it must
# fail, name every offending file and line, and leave the includes the table allows alone. Run as
#   cmake -DCHECK=<layering.cmake> -DHOUSE=<data/house> -P layering_test.cmake
function(run_check table out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${HOUSE} -DLAYERS_FILE=${HOUSE}/${table} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passed the house with ${table}:\n${said}")
  endif()
  set(${out} "${said}" PARENT_SCOPE)
endfunction()

function(expect said wanted)
  string(FIND "${said}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not say \"${wanted}\":\n${said}")
  endif()
endfunction()

run_check(table.cmake said)
expect("${said}" "lyrics/line.h:4: #include \"settings/values.h\" (lyrics/ may not include settings/)")
expect("${said}" "editor/view.cpp:4: #include \"app/root.h\" (editor/ may not include app/)")
expect("${said}" "player/engine.cpp:1: #include \"nowhere/thing.h\" (in no folder of the table)")
expect("${said}" "extras/ has sources but no line in the table")
expect("${said}" "editor/panel and editor/view include each other: editor/panel.cpp:2: #include \"editor/view.h\"; editor/view.h:4: #include \"editor/panel.h\"")
foreach(allowed "lyrics/line.h:3" "settings/" "editor/view.cpp:1" "editor/view.cpp:3"
        "view.moc" "app/root.h:" "editor/view and" "loops")
  string(FIND "${said}" "  ${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check named an allowed include (${allowed}):\n${said}")
  endif()
endforeach()

run_check(loops.cmake said)
expect("${said}" "the table loops: no order of floors places settings, editor")
