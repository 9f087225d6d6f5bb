# Compiler warnings and sanitizers applied to every target of ours.
add_library(vandrel_options INTERFACE)
target_compile_options(vandrel_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# GCC 12 reports false -Wrestrict hits inside its own std::basic_string code at -O2/-O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vandrel_options INTERFACE -Wno-restrict)
endif()
if(VANDREL_WERROR)
  target_compile_options(vandrel_options INTERFACE -Werror)
endif()
if(VANDREL_SANITIZE)
  target_compile_options(vandrel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vandrel_options INTERFACE -fsanitize=address,undefined)
endif()
