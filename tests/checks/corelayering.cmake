# The core sits at the bottom: its sources include only the core's own headers (never settings/,
# whose record sits above it, nor any widget layer). Run as
#   cmake -DSOURCE_DIR=<repository> -P corelayering.cmake
# and fails, naming each offending line, when one reaches out of lyrics/.
file(GLOB_RECURSE core_sources "${SOURCE_DIR}/lyrics/*.h" "${SOURCE_DIR}/lyrics/*.cpp")
if(NOT core_sources)
  message(FATAL_ERROR "no core sources under ${SOURCE_DIR}/lyrics")
endif()
set(offences "")
foreach(source ${core_sources})
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"lyrics/")
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
      string(APPEND offences "\n  ${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "the core includes headers from outside lyrics/:${offences}")
endif()
