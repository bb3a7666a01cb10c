# tm_test(NAME SOURCES... LIBS libs...): one GoogleTest binary, registered with CTest. NAME is the
# folder's path under tests/ with '/' as '_', then _tests (tests/game/board is game_board_tests);
# a second binary of a folder adds what it covers before _tests (game_flow_table_corpus_tests).
function(tm_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # Our own main: each test program gets data, settings and system folders of its own.
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE TM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()
