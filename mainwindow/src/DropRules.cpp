/*
 * Keeps the one table whose order gives each drop tool its index, converts between that index and
 * a job type in both directions, and builds the progress text for one dropped file.
 */
#include "mainwindow/DropRules.h"

namespace vandrel::mainwindow {

namespace {

constexpr DropTool kTools[] = {
    {"Quick &Lowercase", 1},
    {"Quick &Uppercase", 2},
    {"Quick &Quote", 11},
    {"Quick &Strip HTML Tags", 3},
    {"&Template", 4},
    {"&Convert File Format", 5},
    {"HTML Ti&dy (with dialog)", 12},
    {"HTML Tidy (&no dialog)", 13},
};

std::u16string number(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::span<const DropTool> dropTools()
{
    return kTools;
}

int dropToolIndex(int jobType)
{
    for (size_t i = 0; i < std::size(kTools); ++i)
        if (kTools[i].jobType == jobType)
            return int(i);
    return -1;
}

int dropToolType(int index)
{
    // The sign is tested before the cast, since -1 as size_t would be huge; index 2 gives 11 and
    // index 8 gives -1.
    return index >= 0 && size_t(index) < std::size(kTools) ? kTools[size_t(index)].jobType : -1;
}

std::u16string dropStatusText(int number_, int count, std::u16string_view path)
{
    // File 2 of 5 at /home/a/x.html gives "[2<>5] x.html".
    const size_t slash = path.find_last_of(u'/');
    std::u16string text(u"[");
    text.append(number(number_));
    text.append(u"<>");
    text.append(number(count));
    text.append(u"] ");
    text.append(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    return text;
}

} // namespace vandrel::mainwindow
