# Shared build rules. Every subsystem folder of src/ is one static library
# named brisqo_<folder>; its sources are globbed so that adding a class needs
# no edit here.
set(BRISQO_WARNINGS -Wall -Wextra)

function(brisqo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;QT" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    # Not written yet: an interface library keeps dependents building.
    add_library(brisqo_${name} INTERFACE)
    target_include_directories(brisqo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(brisqo_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(brisqo_${name} STATIC ${srcs} ${hdrs})
  target_include_directories(brisqo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(brisqo_${name} PRIVATE ${BRISQO_WARNINGS})
  target_link_libraries(brisqo_${name} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(brisqo_${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# One test executable per subsystem folder of tests/.
function(brisqo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_compile_options(test_${name} PRIVATE ${BRISQO_WARNINGS})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} brisqo_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(test_${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
