#include "instance/HandOverLine.h"

#include <QDir>

namespace vandrel::instance {

namespace {

bool isWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The extent of the token that starts at `from` (no white space there): it
// ends before white space; a double quote opens a part in which a blank does
// not end it, and the closing quote ends it.
std::size_t tokenEnd(std::u16string_view line, std::size_t from)
{
    bool quoted = false;
    std::size_t i = from;
    while (i < line.size()) {
        const char16_t c = line[i];
        if (c == u'"') {
            if (quoted)
                return i + 1;
            quoted = true;
        } else if (isWhiteSpace(c) && !(quoted && c == u' ')) {
            return i;
        }
        ++i;
    }
    return i;
}

// A token that starts with a double quote and holds a second one stands for
// the text between them.
std::u16string_view unquoted(std::u16string_view token)
{
    if (token.size() >= 2 && token.front() == u'"') {
        const std::size_t close = token.find(u'"', 1);
        if (close != std::u16string_view::npos)
            return token.substr(1, close - 1);
    }
    return token;
}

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
    return name.empty() || name.find(u'"') != std::u16string_view::npos || startsWithNoCase(name, u"http:") || startsWithNoCase(name, u"https:") ||
           startsWithNoCase(name, u"file:/");
}

std::u16string absolutePath(std::u16string_view name, const QString &workingFolder)
{
    const QString path = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    const QString full = QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                                    : workingFolder + QLatin1Char('/') + path);
    return full.toStdU16String();
}

} // namespace

std::u16string absoluteFileNames(std::u16string_view line, const QString &workingFolder,
                                 const CommandWordTest &isCommandWord)
{
    std::size_t start = 0;
    while (start < line.size() && isWhiteSpace(line[start]))
        ++start;
    if (start == line.size())
        return std::u16string(line);
    const std::size_t firstEnd = tokenEnd(line, start);
    if (isCommandWord && isCommandWord(unquoted(line.substr(start, firstEnd - start))))
        return std::u16string(line);

    std::u16string out;
    out.reserve(line.size() + workingFolder.size() + 16);
    std::size_t i = 0;
    while (i < line.size()) {
        if (isWhiteSpace(line[i])) {
            out.push_back(line[i++]);
            continue;
        }
        const std::size_t end = tokenEnd(line, i);
        const std::u16string_view token = line.substr(i, end - i);
        const std::u16string_view name = unquoted(token);
        if (staysAsWritten(name)) {
            out.append(token);
        } else {
            const std::u16string full = absolutePath(name, workingFolder);
            const bool quote = full.find(u' ') != std::u16string::npos;
            if (quote)
                out.push_back(u'"');
            out.append(full);
            if (quote)
                out.push_back(u'"');
        }
        i = end;
    }
    return out;
}

} // namespace vandrel::instance
