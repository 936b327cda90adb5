# cmake -DSOURCES=<src folder> -DOUTPUT=<header> -P list_status_codes.cmake
#
# Writes a header that includes every area's status header and lists each code constant that they define, as
#     TAMBLE_CODE(name, "header")  or  TAMBLE_ALIAS(name, other, "header")  for one written `= other`,
# and each constant of one of our areas that some other file defines, as TAMBLE_MISPLACED("file: name"), so that the
# status test sees every code without a list of its own to keep. A definition is one line, as the formatter leaves it.

file(GLOB_RECURSE files RELATIVE ${SOURCES} ${SOURCES}/*.h ${SOURCES}/*.cpp)
list(SORT files)
set(includes "")
set(codes "")
set(misplaced "")
foreach(file IN LISTS files)
  file(STRINGS ${SOURCES}/${file} lines REGEX "constexpr Status k[A-Za-z0-9]+ *[{=(]")
  if(file MATCHES "(^|/)([a-z0-9]+_)*status\\.h$")
    string(APPEND includes "#include \"${file}\"\n")
    foreach(line IN LISTS lines)
      if(line MATCHES "constexpr Status (k[A-Za-z0-9]+) *= *(k[A-Za-z0-9]+) *;")
        string(APPEND codes "  TAMBLE_ALIAS(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, \"${file}\") \\\n")
      elseif(line MATCHES "constexpr Status (k[A-Za-z0-9]+)")
        string(APPEND codes "  TAMBLE_CODE(${CMAKE_MATCH_1}, \"${file}\") \\\n")
      endif()
    endforeach()
  else()
    # Windows' own codes may be named where they are used; ours, and names for them, belong in a status header.
    foreach(line IN LISTS lines)
      if(line MATCHES "constexpr Status (k[A-Za-z0-9]+) *({ *StatusArea::|= *k)")
        string(APPEND misplaced "  TAMBLE_MISPLACED(\"${file}: ${CMAKE_MATCH_1}\") \\\n")
      endif()
    endforeach()
  endif()
endforeach()

file(CONFIGURE OUTPUT ${OUTPUT} @ONLY CONTENT "// Written by cmake/list_status_codes.cmake from the sources.
#pragma once

@includes@
#define TAMBLE_STATUS_CODES \\
@codes@
#define TAMBLE_MISPLACED_CODES \\
@misplaced@
")
