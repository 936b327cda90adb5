# The few functions with which every folder declares its targets.
#
# Where a function takes sources, those after WINDOWS are built only by the `windows` preset and those after HOST only
# by the host presets.

function(_tamble_add_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "WINDOWS;HOST;LIBRARIES")
  target_sources(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
  if(WIN32)
    target_sources(${target} PRIVATE ${arg_WINDOWS})
  else()
    target_sources(${target} PRIVATE ${arg_HOST})
  endif()
  target_link_libraries(${target} PUBLIC ${arg_LIBRARIES})
endfunction()

# tamble_layers(<layer>...): a static library tamble_<layer> for each, built on the one before it.
function(tamble_layers)
  file(CONFIGURE OUTPUT empty.cpp CONTENT "")
  foreach(layer IN LISTS ARGN)
    add_library(tamble_${layer} STATIC ${PROJECT_BINARY_DIR}/empty.cpp)
    target_include_directories(tamble_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    # What a program that links a layer needs too: the headers' language, and on Windows the C++ run-time linked in,
    # since MinGW's would otherwise be DLLs beside the program.
    target_compile_features(tamble_${layer} PUBLIC cxx_std_20)
    if(WIN32)
      target_link_options(tamble_${layer} INTERFACE -static)
    endif()
    target_compile_options(tamble_${layer} PRIVATE ${TAMBLE_PRODUCT_OPTIONS})
    target_link_libraries(tamble_${layer} PUBLIC ${below})
    set(below tamble_${layer})
  endforeach()
endfunction()

# tamble_sources(<layer> <source>... [WINDOWS <source>...] [HOST <source>...] [LIBRARIES <library>...])
function(tamble_sources layer)
  _tamble_add_sources(tamble_${layer} ${ARGN})
endfunction()

# tamble_hot_sources(<layer> <source>...): optimises these sources of a layer for speed, where the rest is for size.
function(tamble_hot_sources layer)
  if(NOT TAMBLE_SANITIZE)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY tamble_${layer} PROPERTIES COMPILE_OPTIONS -O2)
  endif()
endfunction()

# tamble_unit_tests(<layer> <source>... [WINDOWS <source>...] [HOST <source>...] [LIBRARIES <library>...])
# Adds doctest files to the program test_<layer>.
function(tamble_unit_tests layer)
  if(NOT TARGET test_${layer})
    add_executable(test_${layer})
    target_link_libraries(test_${layer} PRIVATE tamble_${layer} tamble_test_main)
    set(apart "$<JOIN:$<TARGET_PROPERTY:test_${layer},TAMBLE_CASES_APART>,$<COMMA>>")
    add_test(NAME unit.${layer} COMMAND test_${layer} "--test-case-exclude=${apart}")
  endif()
  _tamble_add_sources(test_${layer} ${ARGN})
endfunction()

# tamble_unit_tests_apart(<layer> <name> <pattern>)
# Moves the slow cases whose names match a doctest pattern to the test unit.<layer>.<name>, to run beside the others.
function(tamble_unit_tests_apart layer name pattern)
  set_property(TARGET test_${layer} APPEND PROPERTY TAMBLE_CASES_APART "${pattern}")
  add_test(NAME unit.${layer}.${name} COMMAND test_${layer} "--test-case=${pattern}")
  set_tests_properties(unit.${layer}.${name} PROPERTIES FAIL_REGULAR_EXPRESSION "test cases: +0 ")
endfunction()

# tamble_fuzzer(<name> <layer>): the program fuzz_<name> from <name>.cpp, and a test that replays seeds/<name>/.
function(tamble_fuzzer name layer)
  add_executable(fuzz_${name} ${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE tamble_${layer} tamble_test_support)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME seeds.${name} COMMAND fuzz_${name} -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
endfunction()

# tamble_benchmark(<name> <layer> [<peer library>...]): the program bench_<name> from <name>.cpp.
function(tamble_benchmark name layer)
  add_executable(bench_${name} ${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE tamble_${layer} tamble_bench_main ${ARGN})
endfunction()
