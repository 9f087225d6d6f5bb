/*
 * Holds the decisions behind opening, closing and switching tabs as pure functions: index
 * arithmetic, checks on file names and the wording of messages. Nothing here touches a window or a
 * file, so results depend on the arguments alone. Index functions accept out-of-range input and
 * bring it back into range, with -1 or 0 for an empty strip depending on the function. Name checks
 * ignore case through lower(), and paths are split at forward slashes only.
 */
#include "mainwindow/TabRules.h"

#include "foundation/TextUnits.h"

#include <array>
#include <charconv>

namespace vandrel::mainwindow {

namespace {

char16_t lower(char16_t c)
{
    return toLowerUnit(c);
}

// Tries each start position in turn. An empty part matches at once, even in an empty text.
bool containsNoCase(std::u16string_view text, std::u16string_view part)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < part.size() && lower(text[i + k]) == lower(part[k]))
            ++k;
        if (k == part.size())
            return true;
    }
    return false;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// to_chars writes plain digits whatever the locale, and 16 characters are enough for a 32-bit int
// with its sign (at most 11).
std::u16string number(int value)
{
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return std::u16string(digits.data(), end);
}

constexpr char16_t kQuote = u'"';

std::u16string quoted(std::u16string_view name)
{
    std::u16string text;
    text.reserve(name.size() + 2);
    text += kQuote;
    text += name;
    text += kQuote;
    return text;
}

} // namespace

uint32_t selectionFlagsForOpen(uint32_t openFlags)
{
    uint32_t flags = 0;
    if (openFlags & OpenFlag::SelectFlag4)
        flags |= 0x4;
    if (openFlags & OpenFlag::NoStatusMessage)
        flags |= 0x1000;
    if (openFlags & OpenFlag::SelectQuietly)
        flags |= 0x40;
    return flags;
}

// Keeps the same tab selected when another one is closed. With current 3, closing 1 shifts it to
// 2, while closing 5 leaves it at 3. Closing the current tab selects the one that moves into its
// place, or the new last tab if it was at the end: current 3, deleted 3 and 3 left give 2.
int indexAfterClose(int current, int deleted, int countAfter)
{
    if (countAfter <= 0)
        return -1;
    int index = deleted >= current ? current : current - 1;
    if (index >= countAfter)
        index = countAfter - 1;
    return index < 0 ? 0 : index;
}

// A negative index asks for the current tab, or the first when current is out of range too; an
// index past the end becomes the last tab. -1 is returned only when there are no tabs.
int clampTabIndex(int index, int count, int current)
{
    if (count <= 0)
        return -1;
    if (index >= count)
        return count - 1;
    if (index < 0)
        return current >= 0 && current < count ? current : 0;
    return index;
}

// Wraps at both ends: of 4 tabs, forward from 3 gives 0 and backward from 0 gives 3. With no valid
// current tab it starts at the end the direction comes from.
int neighbourTabIndex(int current, int count, bool forward)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return forward ? 0 : count - 1;
    if (forward)
        return current + 1 >= count ? 0 : current + 1;
    return current == 0 ? count - 1 : current - 1;
}

// The loop leaves out the last tab because that is the fallback anyway. The result is therefore no
// proof of visibility: with all tabs hidden it is still the last index, and 0 for an empty list.
int firstVisibleIndex(const std::vector<bool> &visible)
{
    const int count = static_cast<int>(visible.size());
    if (count <= 0)
        return 0;
    for (int i = 0; i < count - 1; ++i)
        if (visible[std::size_t(i)])
            return i;
    return count - 1;
}

// Mirror of firstVisibleIndex, with index 0 as the fallback, whether or not that tab is visible.
int lastVisibleIndex(const std::vector<bool> &visible)
{
    const int count = static_cast<int>(visible.size());
    for (int i = count - 1; i > 0; --i)
        if (visible[std::size_t(i)])
            return i;
    return 0;
}

// The slash in the pattern ties the match to the start of a folder or file name, so a bare name
// without a path does not match.
bool isProgramTemporaryFile(std::u16string_view name)
{
    return containsNoCase(name, u"/~znt_");
}

bool isBrowserCacheCopy(std::u16string_view name)
{
    return !name.empty() && name.back() == u']' && containsNoCase(name, u"temporary internet files");
}

// Expects the extension without its dot, as fileExtension returns it, and compares it whole: "EXE"
// is refused, "exes" is not.
bool isRefusedExtension(std::u16string_view extension)
{
    static constexpr std::u16string_view kRefused[] = {u"exe", u"dll", u"gif", u"png", u"bmp",
                                                       u"bin", u"dat", u"dsk", u"raw"};
    for (std::u16string_view refused : kRefused)
        if (equalsNoCase(extension, refused))
            return true;
    return false;
}

std::u16string fileNameOf(std::u16string_view path)
{
    const auto slash = path.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// Cuts the folders off first so that a dot in a folder name does not count: "/a.b/readme" has no
// extension, "/a.b/x.tar.gz" has "gz". A name ending in a dot gives an empty text.
std::u16string fileExtension(std::u16string_view name)
{
    const std::u16string file = fileNameOf(name);
    const auto dot = file.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : file.substr(dot + 1);
}

// Doubles the backslash only where an n follows, so that the pair does not stand alone as \n:
// C:\new becomes C:\\new, and C:\old stays as it is.
std::u16string boxSafeName(std::u16string_view name)
{
    std::u16string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        out += name[i];
        if (name[i] == u'\\' && i + 1 < name.size() && name[i + 1] == u'n')
            out += u'\\';
    }
    return out;
}

std::u16string openErrorText(std::u16string_view name, std::u16string_view errorText)
{
    std::u16string text = u"An error occurred trying to open ";
    text += quoted(boxSafeName(name));
    text += u".\n\nThe document may not exist or it may have been renamed, deleted, moved, or temporarily "
            u"locked by an anti-virus program.";
    if (!errorText.empty()) {
        text += u"\n\nMore info: ";
        text += errorText;
    }
    return text;
}

std::u16string openErrorInstruction(bool offerRemoveFromList)
{
    return offerRemoveFromList ? u"Can't open document from the recent files list." : u"Can't open document.";
}

std::u16string createFileQuestionText(std::u16string_view name)
{
    std::u16string text = u"Cannot open the file ";
    text += quoted(boxSafeName(name));
    text += u".\n\nThe file may not exist. Do you want to create this file?";
    return text;
}

std::u16string unknownTypeQuestionText(std::u16string_view fileName)
{
    std::u16string text = u"The file ";
    text += quoted(fileName);
    text += u" does not have a recognizable file type.\n\nWould you like to open this file in the editor anyway?";
    return text;
}

std::u16string temporaryFileQuestionText(std::u16string_view name)
{
    std::u16string text = u"This appears to be a Vandrel temporary file.\n\nThe file is ";
    text += quoted(name);
    text += u".";
    return text;
}

// Position 2 of 5 with a.txt gives "[2<>5] a.txt".
std::u16string dropProgressText(int position, int total, std::u16string_view fileName)
{
    return u"[" + number(position) + u"<>" + number(total) + u"] " + std::u16string(fileName);
}

} // namespace vandrel::mainwindow
