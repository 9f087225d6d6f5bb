/*
 * Works out what a print shows around its text: the option switches from the stored flag bits, the
 * title and the page footer. The functions depend on their arguments alone.
 */
#include "mainwindow/PrintRules.h"

namespace vandrel::mainwindow {

namespace {

std::u16string number(int value)
{
    const std::string digits = std::to_string(value);
    // Digits and the minus sign are ASCII, so widening char by char is correct.
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

PrintOptions printOptionsFromFlags(uint32_t printFlags)
{
    PrintOptions options;
    options.hiddenText = printFlags & PrintFlag::HiddenText;
    options.lineNumbers = printFlags & PrintFlag::LineNumbers;
    options.specialChars = printFlags & PrintFlag::SpecialSymbols;
    return options;
}

// A document name wins over the message viewer. With a null name and a current document "a.html",
// the viewer gives "Message from a.html - Vandrel Lite"; with neither, the title is "Vandrel Lite"
// alone.
std::u16string printTitle(const std::u16string *documentName, bool messageViewer,
                          std::u16string_view currentDocumentName)
{
    std::u16string title;
    if (documentName) {
        title = *documentName;
    } else if (messageViewer) {
        title = u"Message from ";
        title.append(currentDocumentName);
    }
    if (!title.empty())
        title.append(u" - ");
    title.append(u"Vandrel Lite");
    return title;
}

std::u16string printFooter(int page, int pages, std::u16string_view title)
{
    std::u16string footer(u"Page ");
    footer.append(number(page));
    footer.append(u" of ");
    footer.append(number(pages));
    footer.append(u" - ");
    footer.append(title);
    return footer;
}

} // namespace vandrel::mainwindow
