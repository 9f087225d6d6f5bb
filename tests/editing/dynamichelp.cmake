# Dynamic help: the word near the caret, looked up in the real engine library.
vandrel_gtest(editing_dynamic_help_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dynamic_help_test.cpp
  LIBS vandrel_editing vandrel_engine_client)
add_dependencies(editing_dynamic_help_test zntvalidator)
