# Compiler and linker options, the same for the product and its tests.

option(TAMBLE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TAMBLE_FUZZ "Add libFuzzer's coverage instrumentation" OFF)
option(TAMBLE_BENCHMARKS "Build the benchmarks" OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wimplicit-fallthrough -Woverloaded-virtual -Wvla -Wno-missing-field-initializers -Werror)
add_compile_options(-fno-rtti)

# For src/ alone; the tests use exceptions.
set(TAMBLE_PRODUCT_OPTIONS -fno-exceptions)
if(NOT TAMBLE_SANITIZE)
  # Every installer carries the DLL, and only a few files hold loops that take time (see tamble_hot_sources).
  list(APPEND TAMBLE_PRODUCT_OPTIONS -Os)
endif()

if(WIN32)
  # Nothing unwinds through the product, and the linker keeps every function that an unwind table names.
  list(APPEND TAMBLE_PRODUCT_OPTIONS -fno-asynchronous-unwind-tables)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-static -Wl,--gc-sections)
endif()

if(TAMBLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAMBLE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
