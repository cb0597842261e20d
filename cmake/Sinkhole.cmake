# Helpers shared by every module's CMakeLists.

# Adds the folder <parent>/<name> for each name, in the order given; each has a CMakeLists.txt.
function(sinkhole_add_module_dirs parent)
  foreach(name ${ARGN})
    add_subdirectory(${CMAKE_SOURCE_DIR}/${parent}/${name} ${CMAKE_BINARY_DIR}/${parent}/${name})
  endforeach()
endfunction()

# sinkhole_module(<target> SOURCES ... [DEPS ...]): one static library per module,
# included from the repository root ("engine/core/log.hpp").
function(sinkhole_module target)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_DEPS})
endfunction()

# sinkhole_test(<target> LABEL <label> SOURCES ... [DEPS ...]): a GoogleTest program whose
# cases CTest discovers, labelled, and run headless (no X server, no sound card).
function(sinkhole_test target)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABEL}")
  # The environment is a list, which gtest_discover_tests's PROPERTIES would split into separate
  # (ignored) properties; a file CTest includes after the discovered tests sets it whole.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;SINKHOLE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(CMAKE_CROSSCOMPILING AND SINKHOLE_TEST_EMULATOR_ENV)
    list(APPEND env ${SINKHOLE_TEST_EMULATOR_ENV})
  endif()
  file(WRITE ${env_file}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# sinkhole_bench(<target> SOURCES ... [DEPS ...]): a Google Benchmark program.
function(sinkhole_bench target)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_DEPS} benchmark::benchmark)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
