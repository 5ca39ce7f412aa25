# The house's floors: which folders' headers each folder may include. Read from the bottom up:
# the core includes only itself; every other folder reaches down, never up nor sideways beyond
# its line. A folder of the repository with sources must have a line here. Run as
#   cmake -DSOURCE_DIR=<repository> [-DLAYERS_FILE=<another table>] -P layering.cmake
# and fails, naming each offending file and line, on an include the table does not allow, and
# on a table that loops. LAYERS_FILE (a file that sets `layers`) is for the check's own test.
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
  "files:        lyrics settings render ui player editor"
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

foreach(folder ${folders})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  # The small house the check's own test tries it on breaks the rules on purpose.
  list(FILTER sources EXCLUDE REGEX "^${SOURCE_DIR}/tests/checks/data/")
  foreach(source ${sources})
    get_filename_component(here "${source}" DIRECTORY)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(include_line ${includes})
      string(REGEX MATCH "\"([^\"]+)\"" _ "${include_line}")
      set(header "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+" top "${header}")
      # Which folder the header belongs to: one beside the source first, as the compiler looks.
      set(owner "")
      if(EXISTS "${here}/${header}" OR header MATCHES "\\.moc$")
        set(owner ${folder})
      elseif(top IN_LIST folders AND NOT header STREQUAL top)
        set(owner ${top})
      else()
        foreach(root ${include_roots})
          if(NOT owner AND EXISTS "${root}/${header}")
            file(RELATIVE_PATH path "${SOURCE_DIR}" "${root}/${header}")
            string(REGEX MATCH "^[^/]+" owner "${path}")
          endif()
        endforeach()
      endif()
      if(owner STREQUAL folder OR owner IN_LIST allowed_${folder})
        continue()
      endif()
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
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

if(problems)
  message(FATAL_ERROR "includes outside the table of folders:${problems}")
endif()
