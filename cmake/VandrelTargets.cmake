# Helpers that every folder uses to declare its library, tests and tools.

# vandrel_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose public headers live in <folder>/include.
function(vandrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC vandrel_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# vandrel_gtest(NAME SOURCES ... [LIBS ...] [TIMEOUT seconds] [SERIAL])
# A GoogleTest program. Every test runs with a fresh HOME, XDG folders and
# registry store (tests/support/test_main.cpp).
function(vandrel_gtest name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE vandrel_test_main vandrel_options ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "VANDREL_PROGRAM_DIR=${VANDREL_PROGRAM_DIR};VANDREL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# vandrel_qtest(NAME SOURCES ... [LIBS ...] [TIMEOUT seconds])
# A QtTest program for widgets; runs offscreen unless a display is asked for.
function(vandrel_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
                                           AUTOMOC ON)
  target_link_libraries(${name} PRIVATE vandrel_test_support Qt6::Test Qt6::Widgets vandrel_options ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANDREL_PROGRAM_DIR=${VANDREL_PROGRAM_DIR};VANDREL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# vandrel_benchmark(NAME SOURCES ... [LIBS ...])
# A Google Benchmark program (bench/); not run by CTest.
function(vandrel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${name} PRIVATE benchmark::benchmark vandrel_options ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE VANDREL_PROGRAM_DIR="${VANDREL_PROGRAM_DIR}"
                                             VANDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# vandrel_fuzzer(NAME SOURCES ... [LIBS ...])
# A libFuzzer target (fuzz/), built only in a clang build with VANDREL_BUILD_FUZZ,
# with the shared mutator that makes long lists and deep nesting.
function(vandrel_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/common/StructureMutator.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE vandrel_options ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE VANDREL_PROGRAM_DIR="${VANDREL_PROGRAM_DIR}"
                                             VANDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(TARGET vandrel_fuzzers)
    add_dependencies(vandrel_fuzzers ${name})
  endif()
endfunction()
