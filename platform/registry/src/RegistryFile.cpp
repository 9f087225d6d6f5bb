/*
 * Turns the text of a registry file into a list of keys, each with its root, path and values, in
 * file order. The text is taken line by line: a line in brackets starts a key, and a value line
 * after it is added to the latest key. Value lines go through a small cursor that consumes
 * literals, quoted texts and hexadecimal numbers from left to right. The first malformed line ends
 * the parse with its number and the problem, and no keys are returned.
 */
#include "platform/RegistryFile.h"

#include <QChar>

namespace vandrel {

namespace {

// A cursor over one line. It holds only a view, so the text must outlive it. Blanks are skipped
// only where a caller asks, or by atEnd(), which moves the cursor too.
class LineParser {
public:
    explicit LineParser(QStringView line) : line_(line) {}

    void skipBlanks()
    {
        while (pos_ < line_.size() && (line_[pos_] == u' ' || line_[pos_] == u'\t'))
            ++pos_;
    }
    bool atEnd()
    {
        skipBlanks();
        return pos_ >= line_.size();
    }
    bool take(QStringView literal)
    {
        // A mismatch leaves the cursor where it was, so callers can try one literal after another.
        // Case matters: "DWORD:" does not match "dword:".
        if (!line_.mid(pos_).startsWith(literal))
            return false;
        pos_ += literal.size();
        return true;
    }
    // A quoted text with its escapes; pos_ is on the opening quote.
    std::optional<QString> quoted(QString *error)
    {
        // error is written without a null check, so callers must pass a real pointer.
        if (!take(u"\"")) {
            *error = QStringLiteral("a quoted text was expected");
            return std::nullopt;
        }
        QString text;
        while (pos_ < line_.size()) {
            const QChar c = line_[pos_++];
            if (c == u'"')
                return text;
            if (c != u'\\') {
                text.append(c);
                continue;
            }
            // A backslash as the last character has nothing to escape, so the text counts as not
            // closed.
            if (pos_ >= line_.size())
                break;
            switch (line_[pos_++].unicode()) {
            case u'\\': text.append(u'\\'); break;
            case u'"': text.append(u'"'); break;
            case u'n': text.append(u'\n'); break;
            case u'r': text.append(u'\r'); break;
            case u't': text.append(u'\t'); break;
            case u'0': text.append(QChar(0)); break;
            default:
                *error = QStringLiteral("unknown escape in a quoted text");
                return std::nullopt;
            }
        }
        *error = QStringLiteral("a quoted text is not closed");
        return std::nullopt;
    }
    // Hexadecimal digits up to the next "," or the end of the line.
    std::optional<std::uint64_t> hexNumber(int maxDigits)
    {
        std::uint64_t number = 0;
        int digits = 0;
        // Stops at the first character that is not a hexadecimal digit and leaves it for the
        // caller: "1f," gives 1 * 16 + 15 = 31 with the cursor on the comma.
        while (pos_ < line_.size()) {
            const int digit = hexDigit(line_[pos_]);
            if (digit < 0)
                break;
            // Leading zeros count as digits too. The callers' limit of at most 16 digits keeps the
            // number within 64 bits.
            if (++digits > maxDigits)
                return std::nullopt;
            number = number * 16 + static_cast<unsigned>(digit);
            ++pos_;
        }
        if (digits == 0)
            return std::nullopt;
        return number;
    }

private:
    static int hexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    QStringView line_;
    qsizetype pos_ = 0;
};

struct RootName {
    QStringView name;
    HKEY root;
};
// All three roots parse here; the loader of the defaults file accepts only HKEY_USERS and rejects
// a file that names another.
const RootName kRoots[] = {
    {u"HKEY_USERS", HKEY_USERS},
    {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
};

std::optional<RegistryFileKey> parseSection(QStringView inner, QString *error)
{
    // Only the first backslash separates: "HKEY_USERS\.DEFAULT\Software" gives the path
    // ".DEFAULT\Software". Without a backslash the path is empty, which means the root key itself.
    // Backslashes are not escapes here, unlike in quoted texts.
    const qsizetype cut = inner.indexOf(u'\\');
    const QStringView rootName = cut < 0 ? inner : inner.left(cut);
    for (const RootName &candidate : kRoots) {
        if (rootName.compare(candidate.name, Qt::CaseInsensitive) == 0) {
            RegistryFileKey key;
            key.root = candidate.root;
            key.path = cut < 0 ? QString() : inner.mid(cut + 1).toString();
            return key;
        }
    }
    *error = QStringLiteral("the section does not begin with a known root key");
    return std::nullopt;
}

std::optional<std::pair<QString, RegistryValue>> parseValueLine(QStringView line, QString *error)
{
    LineParser in(line);
    QString name;
    // "@" stands for the unnamed default value, so the name stays empty.
    if (!in.take(u"@")) {
        auto quotedName = in.quoted(error);
        if (!quotedName)
            return std::nullopt;
        name = *quotedName;
    }
    in.skipBlanks();
    if (!in.take(u"=")) {
        *error = QStringLiteral("\"=\" was expected after the value name");
        return std::nullopt;
    }
    in.skipBlanks();
    RegistryValue value;
    bool wide = false;
    // The second test runs only when "dword:" did not match, so wide becomes true for "qword:"
    // alone.
    if (in.take(u"dword:") || (wide = in.take(u"qword:"))) {
        const auto number = in.hexNumber(wide ? 16 : 8);
        if (!number) {
            *error = QStringLiteral("a hexadecimal number was expected");
            return std::nullopt;
        }
        // At most 8 digits were read for a dword, so the cast to 32 bits loses nothing.
        value = wide ? RegistryValue::fromNumber64(*number)
                     : RegistryValue::fromNumber32(static_cast<std::uint32_t>(*number));
    } else if (in.take(u"hex:")) {
        QByteArray bytes;
        // "hex:" with nothing after it is a valid empty value. Once a byte was read, each comma
        // must be followed by another: "01,ff" gives two bytes, "01,ff," is an error.
        if (!in.atEnd()) {
            do {
                in.skipBlanks();
                const auto byte = in.hexNumber(2);
                if (!byte) {
                    *error = QStringLiteral("a byte in hexadecimal was expected");
                    return std::nullopt;
                }
                bytes.append(static_cast<char>(*byte));
                in.skipBlanks();
            } while (in.take(u","));
        }
        value = RegistryValue::fromBinary(bytes);
    } else {
        // Whatever matched no prefix above must be a quoted text, so an unknown type word is
        // reported as a missing quote.
        const bool expand = in.take(u"expand:");
        in.skipBlanks();
        const auto text = in.quoted(error);
        if (!text)
            return std::nullopt;
        value = RegistryValue::fromText(*text, expand ? REG_EXPAND_SZ : REG_SZ);
    }
    // Only blanks may follow the value; a comment on the same line is an error.
    if (!in.atEnd()) {
        *error = QStringLiteral("unexpected text after the value");
        return std::nullopt;
    }
    return std::make_pair(name, value);
}

} // namespace

std::optional<std::vector<RegistryFileKey>> parseRegistryFile(QStringView text, QString *error)
{
    std::vector<RegistryFileKey> keys;
    // Skips a byte order mark, which would otherwise become part of the first line.
    qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    int lineNumber = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file, starting at 1.
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;

        // A line that was understood ends in continue; what falls through the branches below has
        // set problem and is reported after them.
        QString problem;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                problem = QStringLiteral("a section must end with \"]\"");
            } else if (auto key = parseSection(line.mid(1, line.size() - 2), &problem)) {
                keys.push_back(std::move(*key));
                continue;
            }
        } else if (keys.empty()) {
            // This check also guards keys.back() in the next branch, which needs at least one key.
            problem = QStringLiteral("a value comes before the first section");
        } else if (auto value = parseValueLine(line, &problem)) {
            // A section that appears twice gives two entries, not a merged one. The defaults
            // loader applies them in order, so a later value of the same name replaces the earlier
            // one.
            keys.back().values.push_back(std::move(*value));
            continue;
        }
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(problem);
        return std::nullopt;
    }
    // A text without sections gives an empty list, which is distinct from the nullopt of a failed
    // parse.
    return keys;
}

} // namespace vandrel
