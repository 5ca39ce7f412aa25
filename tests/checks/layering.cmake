# The house's floors: which folders' headers each folder may include. Read from the bottom up:
# the core includes only itself; every other folder reaches down, never up nor sideways beyond
# its line. A folder of the repository with sources must have a line here. Run as
#   cmake -DSOURCE_DIR=<repository> [-DLAYERS_FILE=<another table>] -P layering.cmake
# and fails, naming each offending file and line, on an include the table does not allow, on two
# units that include each other, and on a table that loops. LAYERS_FILE (a file that sets `layers`) is for the check's own test.
cmake_minimum_required(VERSION 3.25)

set(layers
  # the core: time tags, cells, codec, reader, writers, formats
  "lyrics:"
  # the settings record above it
  "settings:     lyrics"
  # what faces the engines, each with its engine's interface; engine/ only opens modules
  "engine:"
  "readings:     lyrics"
  "waveform:     lyrics engine"
  "render:       lyrics engine"
  # the units with widgets
  "ui:           lyrics settings render"
  "player:       lyrics engine ui"
  "editor:       lyrics settings readings waveform render ui player"
  "files:        lyrics settings waveform render ui player editor"
  "settingsui:   lyrics settings ui player editor"
  "helpabout:    lyrics settings ui editor"
  # the composition root and the programs
  "app:          lyrics settings readings waveform render ui player editor files settingsui helpabout"
  # what checks and measures the house from outside
  "tests:        lyrics settings engine readings waveform render ui player editor files settingsui helpabout app"
  "bench:        lyrics settings readings waveform render ui player editor files app tests"
  "fuzz:         lyrics settings tests"
)
if(LAYERS_FILE)
  include("${LAYERS_FILE}")
endif()
# tests/ is on the include path of the tests and the benchmarks ("common/testmedia.h").
set(include_roots "${SOURCE_DIR}" "${SOURCE_DIR}/tests")

set(folders "")
foreach(layer ${layers})
  string(REGEX MATCH "^([a-z]+):(.*)$" _ "${layer}")
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" below)
  separate_arguments(below UNIX_COMMAND "${below}")
  list(APPEND folders ${folder})
  set(allowed_${folder} ${below})
endforeach()

# The table itself: every folder it names has a line, and no folder reaches itself through it.
set(problems "")
foreach(folder ${folders})
  foreach(dep ${allowed_${folder}})
    if(NOT dep IN_LIST folders)
      string(APPEND problems "\n  the table lets ${folder}/ include ${dep}/, which has no line")
    endif()
  endforeach()
endforeach()
set(placed "")
set(left ${folders})
while(left)
  set(progress FALSE)
  foreach(folder ${left})
    set(ready TRUE)
    foreach(dep ${allowed_${folder}})
      if(NOT dep IN_LIST placed AND dep IN_LIST folders)
        set(ready FALSE)
      endif()
    endforeach()
    if(ready)
      list(APPEND placed ${folder})
      list(REMOVE_ITEM left ${folder})
      set(progress TRUE)
    endif()
  endforeach()
  if(NOT progress)
    string(REPLACE ";" ", " loop "${left}")
    string(APPEND problems "\n  the table loops: no order of floors places ${loop}")
    break()
  endif()
endwhile()

# A folder with sources and no line in the table would go unchecked.
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(entry ${entries})
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND EXISTS "${SOURCE_DIR}/${entry}/CMakeLists.txt"
     AND NOT entry IN_LIST folders)
    file(GLOB_RECURSE stray "${SOURCE_DIR}/${entry}/*.h" "${SOURCE_DIR}/${entry}/*.cpp")
    if(stray)
      string(APPEND problems "\n  ${entry}/ has sources but no line in the table")
    endif()
  endif()
endforeach()

# The line of `text` in `source` (the first such line).
function(line_of source text out)
  file(READ "${source}" content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" ends "${before}")
  list(LENGTH ends count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

# Units (a header and its source, named alike) that include each other form a loop inside a
# floor: A's header or source includes B's header while B's includes A's.
set(units "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  # The small house the check's own test tries it on breaks the rules on purpose.
  list(FILTER sources EXCLUDE REGEX "^${SOURCE_DIR}/tests/checks/data/")
  foreach(source ${sources})
    get_filename_component(here "${source}" DIRECTORY)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    string(REGEX REPLACE "\\.[^./]+$" "" unit "${name}")
    string(MAKE_C_IDENTIFIER "${unit}" unit_id)
    list(APPEND units ${unit})
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(include_line ${includes})
      string(REGEX MATCH "\"([^\"]+)\"" _ "${include_line}")
      set(header "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+" top "${header}")
      # Which folder the header belongs to: one beside the source first, as the compiler looks.
      set(owner "")
      set(path "")
      if(EXISTS "${here}/${header}" OR header MATCHES "\\.moc$")
        set(owner ${folder})
        file(RELATIVE_PATH path "${SOURCE_DIR}" "${here}/${header}")
      elseif(top IN_LIST folders AND NOT header STREQUAL top)
        set(owner ${top})
        set(path "${header}")
      else()
        foreach(root ${include_roots})
          if(NOT owner AND EXISTS "${root}/${header}")
            file(RELATIVE_PATH path "${SOURCE_DIR}" "${root}/${header}")
            string(REGEX MATCH "^[^/]+" owner "${path}")
          endif()
        endforeach()
      endif()
      if(path)
        string(REGEX REPLACE "\\.[^./]+$" "" used "${path}")
        if(NOT used STREQUAL unit AND NOT used IN_LIST uses_${unit_id})
          list(APPEND uses_${unit_id} ${used})
          string(MAKE_C_IDENTIFIER "${unit}__${used}" edge_id)
          set(where_${edge_id} "${name}" "${include_line}")
        endif()
      endif()
      if(owner STREQUAL folder OR owner IN_LIST allowed_${folder})
        continue()
      endif()
      line_of("${source}" "${include_line}" line)
      string(STRIP "${include_line}" shown)
      if(owner)
        string(APPEND problems "\n  ${name}:${line}: ${shown} (${folder}/ may not include ${owner}/)")
      else()
        string(APPEND problems "\n  ${name}:${line}: ${shown} (in no folder of the table)")
      endif()
    endforeach()
  endforeach()
endforeach()

# Where unit `from` includes unit `to`, as "file:line: #include ...".
function(edge_text from to out)
  string(MAKE_C_IDENTIFIER "${from}__${to}" edge_id)
  list(GET where_${edge_id} 0 name)
  list(GET where_${edge_id} 1 include_line)
  line_of("${SOURCE_DIR}/${name}" "${include_line}" line)
  string(STRIP "${include_line}" shown)
  set(${out} "${name}:${line}: ${shown}" PARENT_SCOPE)
endfunction()

list(REMOVE_DUPLICATES units)
foreach(unit ${units})
  string(MAKE_C_IDENTIFIER "${unit}" unit_id)
  foreach(used ${uses_${unit_id}})
    string(MAKE_C_IDENTIFIER "${used}" used_id)
    if(unit STRLESS used AND unit IN_LIST uses_${used_id})
      edge_text(${unit} ${used} there)
      edge_text(${used} ${unit} back)
      string(APPEND problems "\n  ${unit} and ${used} include each other: ${there}; ${back}")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "the floors of the house are broken:${problems}")
endif()
