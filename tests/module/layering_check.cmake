# Checks what the module's lower folders include: run as
#   cmake -DMODULE_DIR=<module folder> -P layering_check.cmake
# Each rule is a folder and the include prefixes its sources must not name; every breach is listed and the run
# fails.
if(NOT IS_DIRECTORY "${MODULE_DIR}")
  message(FATAL_ERROR "no module folder: '${MODULE_DIR}'")
endif()

# folder|forbidden prefix[;forbidden prefix...]
set(rules
  "client|shell/"
  "accounts|shell/"
  "computation_report|shell/"
  "computation|shell/|computation_report/calculators/")

set(breaches "")
set(checked 0)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  file(GLOB_RECURSE sources "${MODULE_DIR}/${folder}/*.h" "${MODULE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "no sources under '${MODULE_DIR}/${folder}'")
  endif()
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS parts)
        if(line MATCHES "#[ \t]*include[ \t]*[\"<]${prefix}")
          file(RELATIVE_PATH shown "${MODULE_DIR}" "${source}")
          string(STRIP "${line}" line)
          list(APPEND breaches "${shown}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(breaches)
  list(JOIN breaches "\n  " listed)
  message(FATAL_ERROR "includes from a layer above:\n  ${listed}")
endif()
message(STATUS "layering: ${checked} sources include nothing from a layer above")
