/*
 * Keeps the messages a check produces under a cap for each type, looks up values stored in an
 * object, and turns job and message codes into texts. Findings go in through add(); finish()
 * follows the last one and turns the truncated mark into a closing note. The lookups never insert
 * an entry: an identifier that was not set gives the fallback, 0 or null, and
 * configurationString() then turns to its built-in texts.
 */
#include "Engine.h"

#include <array>

namespace zntengine {

int32_t Result::count(int32_t type) const
{
    int32_t n = 0;
    for (const Message &m : messages)
        n += m.type == type ? 1 : 0;
    return n;
}

void Result::add(int32_t type, int32_t line, int32_t character, int32_t length, std::u16string text,
                 int32_t category)
{
    // Types outside 1 to 4 share slot 0, so the index stays inside perType; a type of 7 is still
    // stored as 7.
    int32_t &kept = perType[(type >= 1 && type <= 4) ? type : 0];
    if (kept >= kMaxMessages) {
        truncated = true;
        return;
    }
    ++kept;
    messages.push_back(Message{type, line, character, length, category, std::move(text)});
}

void Result::finish()
{
    // Pushed directly, since add() would drop the note when type 4 is full. Clearing the mark
    // keeps a second call from adding it again.
    if (truncated)
        messages.push_back(Message{4, 0, 0, 0, 0,
                                   u"Only the first " + number(kMaxMessages) + u" messages of each type are listed."});
    truncated = false;
}

int32_t Object::intValue(int32_t id, int32_t fallback) const
{
    auto it = ints.find(id);
    return it == ints.end() ? fallback : it->second;
}

uint32_t Object::flagWord(int32_t id) const
{
    auto it = flags.find(id);
    return it == flags.end() ? 0 : it->second;
}

const std::u16string *Object::string(int32_t id) const
{
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : &it->second;
}

const std::u16string *configurationString(const Object &config, int32_t id)
{
    // A text set to empty is still an entry and hides the default.
    if (const std::u16string *s = config.string(id))
        return s;
    if (config.kind != ObjectKind::Configuration)
        return nullptr;
    static const std::map<int32_t, std::u16string> defaults = {
        {7000, u"Built-in HTML configuration"},
        {7001, u"15.06"},
        {7013, u"h:mm tt"},
        {7014, u"MMMM d, yyyy"},
    };
    auto it = defaults.find(id);
    return it == defaults.end() ? nullptr : &it->second;
}

namespace {

struct NamedCode {
    int32_t code;
    const char16_t *name;
};

constexpr std::array<NamedCode, 11> kJobTypeNames = {{
    {1, u"Lowercase Tags"},
    {2, u"Uppercase Tags"},
    {3, u"Strip Tags"},
    {4, u"Template"},
    {5, u"Convert Text File Format"},
    {6, u"Validation"},
    {10, u"CSS Validation"},
    {11, u"Quote Attribute Values"},
    {12, u"Tidy"},
    {13, u"Tidy"},
    {14, u"JavaScript Validation"},
}};

constexpr std::array<NamedCode, 4> kMessageTypeLabels = {{
    {1, u"Error"},
    {2, u"Warning"},
    {3, u"Comment"},
    {4, u"Message"},
}};

// An unknown code gives an empty text, which ZNTSetInteger relies on to refuse job types.
template <size_t N>
std::u16string nameOf(const std::array<NamedCode, N> &table, int32_t code)
{
    for (const NamedCode &entry : table)
        if (entry.code == code)
            return entry.name;
    return {};
}

} // namespace

std::u16string jobTypeName(int32_t type) { return nameOf(kJobTypeNames, type); }
std::u16string messageTypeLabel(int32_t type) { return nameOf(kMessageTypeLabels, type); }

} // namespace zntengine
