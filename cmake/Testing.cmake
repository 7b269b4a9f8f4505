include(GoogleTest)

# vantora_test(<name> SOURCES <files...> LIBS <targets...> [PROPERTIES <name value...>])
# One GoogleTest program; each of its tests becomes one CTest test, with the
# given test properties.
function(vantora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  # Every test program carries the list of leaks inside system libraries
  # that LeakSanitizer is to pass over.
  add_executable(${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/sanitizer/KnownLibraryLeaks.cpp")
  target_link_libraries(${name} PRIVATE vantora_common vt_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VANTORA_RESOURCE_SOURCE_DIR="${VANTORA_RESOURCE_SOURCE_DIR}")
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
