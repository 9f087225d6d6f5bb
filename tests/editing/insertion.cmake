# Text insertion, the inserter files and their menus, the tag scanner and the
# time and date items.

# Insertion through a real editor view, offscreen.
vandrel_gtest(editing_insertion_test
  SOURCES insertion_test.cpp
  LIBS vandrel_editor_insertion Qt6::Widgets)

# Inserter files, their menus and what a click inserts.
vandrel_gtest(editing_inserter_config_test
  SOURCES inserter_config_test.cpp
  LIBS vandrel_editing)

# The tag scanner, Find Matching Tag, Insert Auto End Tag and typed end tags.
vandrel_gtest(editing_tag_scanner_test
  SOURCES tag_scanner_test.cpp
  LIBS vandrel_editing)

# Time and date texts at a fixed clock, under two locales.
add_executable(editing_date_time_test date_time_test.cpp)
set_target_properties(editing_date_time_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
target_link_libraries(editing_date_time_test PRIVATE vandrel_test_main vandrel_options vandrel_editing)
foreach(locale en_US de_DE)
  add_test(NAME editing_date_time_${locale} COMMAND editing_date_time_test)
  set_tests_properties(editing_date_time_${locale} PROPERTIES TIMEOUT 60
    ENVIRONMENT "LC_ALL=${locale}.UTF-8;LANG=${locale}.UTF-8;VANDREL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()

# The inserter files shipped in the program folder.
vandrel_gtest(editing_inserter_files_test
  SOURCES inserter_files_test.cpp
  LIBS vandrel_editing)
add_dependencies(editing_inserter_files_test vandrel_programdata)

# Insertion in the window, offscreen.
vandrel_gtest(editing_insertion_window_test
  SOURCES insertion_window_test.cpp
  LIBS vandrel_mainwindow vandrel_engine Qt6::Test)
