#include "instance/HandOverLine.h"

#include "foundation/StrStoreW.h"

namespace vandrel::instance {

namespace {

// getFirstToken's flags: 1 takes the token off the source, 2 lets a
// double-quoted part hold blanks, 4 unquotes the token.
constexpr int kTakeToken = 1;
constexpr int kQuotedParts = 2;
constexpr int kUnquote = 4;

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (QChar(text[i]).toLower() != QChar(prefix[i]))
            return false;
    }
    return true;
}

// An empty name ends the receiver's list; a name holding a quote cannot be
// written so that it reads back the same.
bool staysAsWritten(std::u16string_view name)
{
    return name.empty() || name.find(u'"') != std::u16string_view::npos ||
           startsWithNoCase(name, u"http:") || startsWithNoCase(name, u"https:") ||
           startsWithNoCase(name, u"file:/");
}

StrStoreW fromView(std::u16string_view text)
{
    StrStoreW s;
    s.setStringAndStringLength(text.data(), static_cast<int>(text.size()));
    return s;
}

} // namespace

std::u16string absoluteFileNames(std::u16string_view line, const CommandWordTest &isCommandWord)
{
    StrStoreW rest = fromView(line);
    {
        StrStoreW source(rest);
        StrStoreW word;
        word.getFirstToken(source, kQuotedParts | kUnquote);
        if (word.isEmpty() || (isCommandWord && isCommandWord(word.view())))
            return std::u16string(line);
    }

    std::u16string out;
    StrStoreW raw;
    for (;;) {
        raw.getFirstToken(rest, kTakeToken | kQuotedParts);
        if (raw.isEmpty())
            break;
        StrStoreW name(raw);
        name.unquote();
        if (!out.empty())
            out.push_back(u' ');
        if (staysAsWritten(name.view())) {
            out.append(raw.view());
            continue;
        }
        name.makeFullPath();
        const bool quote = name.view().find(u' ') != std::u16string_view::npos;
        if (quote)
            out.push_back(u'"');
        out.append(name.view());
        if (quote)
            out.push_back(u'"');
    }
    return out;
}

} // namespace vandrel::instance
