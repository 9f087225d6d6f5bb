# Find and replace, the selected-text tools, block indent and spelling.
vandrel_gtest(editing_text_search_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_search_test.cpp LIBS vandrel_editing)
vandrel_gtest(editing_selected_text_tools_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/selected_text_tools_test.cpp
  LIBS vandrel_editing)
vandrel_gtest(editing_spelling_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/spelling_test.cpp
  LIBS vandrel_editing vandrel_engine)
vandrel_gtest(editing_replace_in_all_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/replace_in_all_test.cpp
  LIBS vandrel_editing)
