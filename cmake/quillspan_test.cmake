# quillspan_test(NAME src... LIBS lib...): one GoogleTest executable, run by CTest.
# In the Windows tree CTest runs it through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
function(quillspan_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(WIN32)
    set(resources ${PROJECT_SOURCE_DIR}/src/stub/resources)
    target_sources(${name} PRIVATE ${resources}/test.rc)
    set_source_files_properties(${resources}/test.rc PROPERTIES
      OBJECT_DEPENDS ${QUILLSPAN_RESOURCE_DIR}/stub.manifest)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
