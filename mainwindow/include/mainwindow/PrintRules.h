// What printing a view takes from the settings, without a printer: the
// three print options of the File menu, the title a page's footer shows, and
// the footer line itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vandrel::mainwindow {

// Bits of the options' print word.
namespace PrintFlag {
inline constexpr uint32_t LineNumbers = 0x1;
inline constexpr uint32_t HiddenText = 0x2;
inline constexpr uint32_t SpecialSymbols = 0x10000;
} // namespace PrintFlag

struct PrintOptions {
    bool hiddenText = false;   // folded lines are printed too
    bool lineNumbers = false;  // each line with its number
    bool specialChars = false; // blanks, tabs and line ends shown
};

PrintOptions printOptionsFromFlags(uint32_t printFlags);

// The title for a view: the open document's name when the view shows one
// (documentName not null), "Message from " and the current document's name
// for the message viewer, then " - " when anything came before, and the
// program's name.
std::u16string printTitle(const std::u16string *documentName, bool messageViewer,
                          std::u16string_view currentDocumentName);

// "Page 2 of 5 - title".
std::u16string printFooter(int page, int pages, std::u16string_view title);

} // namespace vandrel::mainwindow
