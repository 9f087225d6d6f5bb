# Every outside library, found once, behind an imported target of ours.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Xml PrintSupport Test Network)
find_package(Qt6Keychain REQUIRED)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16 libpcre2-32)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(TIDY REQUIRED IMPORTED_TARGET tidy)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(MOZJS REQUIRED IMPORTED_TARGET mozjs-102)

add_library(vandrel::icu ALIAS PkgConfig::ICU)
add_library(vandrel::pcre2 ALIAS PkgConfig::PCRE2)
add_library(vandrel::sqlite3 ALIAS PkgConfig::SQLITE3)
add_library(vandrel::tidy ALIAS PkgConfig::TIDY)
add_library(vandrel::libxml2 ALIAS PkgConfig::LIBXML2)
add_library(vandrel::curl ALIAS PkgConfig::CURL)
add_library(vandrel::hunspell ALIAS PkgConfig::HUNSPELL)
add_library(vandrel::mozjs ALIAS PkgConfig::MOZJS)

# QScintilla for Qt 6 ships no CMake or pkg-config file.
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
find_path(QSCINTILLA_INCLUDE_DIR NAMES Qsci/qsciscintilla.h
  HINTS ${Qt6Core_INCLUDE_DIRS}/.. /usr/include/x86_64-linux-gnu/qt6 REQUIRED)
add_library(vandrel_qscintilla INTERFACE)
target_link_libraries(vandrel_qscintilla INTERFACE ${QSCINTILLA_LIBRARY} Qt6::Widgets Qt6::PrintSupport)
target_include_directories(vandrel_qscintilla SYSTEM INTERFACE ${QSCINTILLA_INCLUDE_DIR})
add_library(vandrel::qscintilla ALIAS vandrel_qscintilla)

if(VANDREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VANDREL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
