/*
 * Turns the texts of a line entry and a character entry into a target position, or into flags
 * saying which entry cannot be used, and builds the label that shows the range of lines. Entries
 * count from 1 and the document's lines from 0, so each number is shifted by one on the way.
 */
#include "mainwindow/GoToLine.h"

#include <optional>

namespace vandrel::mainwindow {

namespace {

// A whole number written with digits alone; numbers too large for an int
// are kept as a value above any line or position.
std::optional<long long> wholeNumber(std::u16string_view text)
{
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Clamped after each digit, so the next multiplication starts from at most 2147483648 and
        // cannot overflow. The loop runs on after clamping, so a letter further along is still
        // refused.
        value = value * 10 + (c - u'0');
        if (value > 0x7FFFFFFFLL)
            value = 0x80000000LL;
    }
    return value;
}

} // namespace

GoToLineAnswer evaluateGoToLine(std::u16string_view lineEntry, std::u16string_view characterEntry,
                                const GoToLineDocument &document)
{
    GoToLineAnswer answer;
    int line = -1;
    if (!lineEntry.empty()) {
        const auto number = wholeNumber(lineEntry);
        if (number && *number >= 1 && *number <= document.lineCount) {
            line = static_cast<int>(*number) - 1;
            answer.target = document.lineStart(line);
        } else {
            answer.invalidLine = true;
        }
    }
    if (!characterEntry.empty()) {
        const auto number = wholeNumber(characterEntry);
        if (!number || *number < 1) {
            answer.invalidCharacter = true;
        } else {
            // Still -1 when the line entry was empty or refused. After a refused one invalidLine
            // stays set although a target is worked out here.
            if (line < 0)
                line = document.caretLine;
            const long long length = document.lineLength(line);
            // A position past the end lands just behind the last character: in a line of length 5,
            // entry 9 becomes 6, which is the line start plus 5.
            const long long position = *number > length ? length + 1 : *number;
            answer.target = document.lineStart(line) + static_cast<int>(position) - 1;
        }
    }
    return answer;
}

std::u16string goToLineLabel(int lineCount)
{
    const std::string digits = std::to_string(lineCount);
    return u"Go to &line (1-" + std::u16string(digits.begin(), digits.end()) + u"):";
}

} // namespace vandrel::mainwindow
