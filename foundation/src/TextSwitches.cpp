// Command-line switches, the number check, date and time text, file times.
#include "foundation/TextOperations.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <charconv>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stops at the terminator as well, so the result stays inside the same text, either on a unit that
// is no space or on its end.
const char16_t *skipSpace(const char16_t *p)
{
    while (*p && isSpaceUnit(*p))
        ++p;
    return p;
}

// Narrower than isSpaceUnit: a no-break space before a number is not skipped here and makes the
// check fail.
bool isNumberSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

} // namespace

// Finds the next token without copying it. Returns -1 when none is left, 0 for a bare word, 1 for
// a closed quoted one and 2 when the closing quote is absent. On success *position and *last are
// the first and last units, both inclusive and without quotes, and *next is where reading goes on.
// On -1 none of the three is written, so test the result first.
int parseToken(const char16_t **position, const char16_t **last, const char16_t **next)
{
    if (!position || !*position)
        return -1;
    const char16_t *p = skipSpace(*position);
    if (!*p)
        return -1;
    if (*p == u'"' || *p == u'\'') {
        char16_t quote = *p;
        // An empty pair of quotes puts *last one unit before *position, so the length formula last
        // - first + 1 gives 0.
        const char16_t *start = p + 1;
        const char16_t *e = start;
        while (*e && *e != quote)
            ++e;
        *position = start;
        *last = e - 1;
        if (*e) {
            *next = e + 1;
            return 1;
        }
        *next = e;
        return 2;
    }
    const char16_t *e = p;
    while (*e && !isSpaceUnit(*e))
        ++e;
    *position = p;
    *last = e - 1;
    *next = e;
    return 0;
}

// Cuts a leading switch and its value off this string and returns 1, or returns 0 and leaves this
// string alone. Both outputs are cleared in either case, and name gets the spelling from the
// table.
int StrStoreW::takeSwitch(StrStoreW &name, StrStoreW &value, const char16_t *const *names,
                          int flags)
{
    name.clear();
    value.clear();
    const char16_t *p = skipSpace(text());
    int index = -1;
    if (*p != u'-' || !matchOption(p + 1, names, &index))
        return 0;
    name.setString(names[index]);
    p = skipSpace(p + 1 + textLength(names[index]));
    const char16_t *first = p, *last = nullptr, *next = nullptr;
    // The token pointers lead into this string's own buffer, so value must be filled before
    // setString below replaces the text. An empty quoted value fails the length test and leaves
    // value cleared.
    if (parseToken(&first, &last, &next) >= 0) {
        if (last >= first)
            value.setStringAndStringLength(first, int(last - first + 1));
        p = next;
    } else {
        // Nothing follows the switch and next was never set, so the remainder becomes the empty
        // end of the text.
        p = text() + length;
    }
    if (flags & 1)
        p = skipSpace(p);
    setString(p); // a tail of this string
    return 1;
}

// Returns 2 after removing one occurrence and 1 when nothing was removed, which covers a null or
// empty option. At most one occurrence goes per call.
int StrStoreW::removeSwitch(const char16_t *option, int flags)
{
    std::size_t n = textLength(option);
    if (n == 0 || length == 0)
        return 1;
    // Every occurrence is examined; the one that stands as a whole word (or
    // enclosed in double quotes) goes, never a match inside a path.
    for (int at = findNoCase(buffer, option); at >= 0; at = findNoCaseN(buffer, option, at + 1, 0)) {
        std::size_t end = std::size_t(at) + n;
        bool quoted = at > 0 && buffer[at - 1] == u'"' && end < length && buffer[end] == u'"';
        bool whole = (at == 0 || isSpaceUnit(buffer[at - 1])) &&
                     (end >= length || isSpaceUnit(buffer[end]));
        if (!quoted && !whole)
            continue;
        // In "a /x b" with option "/x", begin is 2, stop moves past the word to 4 and past the
        // blank to 5, and "a b" remains. For a quoted match begin steps back to take the opening
        // quote too.
        uint32_t begin = uint32_t(at > 0 && buffer[at - 1] == u'"' ? at - 1 : at);
        uint32_t stop = uint32_t(at);
        while (stop < length && !isSpaceUnit(buffer[stop]))
            ++stop;
        while (stop < length && isSpaceUnit(buffer[stop]))
            ++stop;
        StrStoreW work(0, std::size_t(length) + 1);
        work.setStringAndStringLength(buffer, int(begin));
        work.append(buffer + stop, int(length - stop), false);
        *this = std::move(work);
        return 2;
    }
    return 1;
}

// Checks one number by flags: 0x001 and 0x002 skip leading and trailing blanks; 0x004, 0x010 and
// 0x040 permit a minus, dot and percent sign, while 0x008, 0x020 and 0x080 demand them; 0x400
// accepts other text after the number. The result changes sense with 0x100: without it 1 is valid
// and 0 is not, with it 0 is valid and a negative code names the failure.
int validateNumber(const char16_t *text, int flags, const char16_t **end)
{
    const char16_t *p = text ? text : u"";
    if (flags & 0x001)
        while (isNumberSpace(*p))
            ++p;
    const bool allowMinus = flags & (0x004 | 0x008);
    const bool allowDot = flags & (0x010 | 0x020);
    const bool allowPercent = flags & (0x040 | 0x080);
    const char16_t *numberStart = p;
    int digits = 0, minus = 0, dots = 0, percent = 0;
    int code = 0;
    bool valid = true;
    for (; *p; ++p) {
        char16_t c = *p;
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == u'-' && allowMinus) {
            // A minus must come before every digit and dot, so "1-2" and ".-2" both give -2.
            if (digits || minus || dots) {
                code = -2;
                valid = false;
                break;
            }
            ++minus;
        } else if (c == u'.' && allowDot) {
            if (dots) {
                code = -3;
                valid = false;
                break;
            }
            ++dots;
        } else {
            // A sign or dot that was not permitted also ends the number here. "-5" without a minus
            // flag thus has no digits, and the text left over turns the code into -7.
            break;
        }
    }
    const char16_t *numberEnd = p;
    if (valid) {
        if (allowPercent && *p == u'%') {
            ++percent;
            ++p;
        }
        if (flags & 0x002)
            while (isNumberSpace(*p))
                ++p;
        // These checks run in order and a later one overwrites the code of an earlier one, except
        // that -8 is set only when nothing failed before it. Reordering them changes which code
        // callers see.
        if ((flags & 0x008) && !minus) {
            code = -4;
            valid = false;
        }
        if ((flags & 0x020) && dots != 1) {
            code = -5;
            valid = false;
        }
        if ((flags & 0x080) && !percent) {
            code = -6;
            valid = false;
        }
        if (valid && digits == 0) {
            code = -8;
            valid = false;
        }
        if (*p && !(flags & 0x400)) {
            code = -7;
            valid = false;
        }
    }
    // On success *end lies past the percent sign and any trailing blanks skipped; on failure it is
    // null.
    if (end)
        *end = valid ? p : nullptr;
    if (!(flags & 0x100))
        return valid ? 1 : 0;
    if (!valid)
        return code ? code : -1;
    // Only with both 0x100 and 0x200 is the value itself looked at: "150%" returns 1, still a
    // valid number but above 100, while "100%" returns 0.
    if ((flags & 0x200) && percent == 1) {
        std::string number;
        // The range up to numberEnd holds only digits, a minus and a dot, so narrowing each unit
        // to char loses nothing.
        for (const char16_t *q = numberStart; q < numberEnd; ++q)
            number.push_back(char(*q));
        double value = 0;
        const char *first = number.data();
        if (!number.empty() && number[0] == '-')
            ++first; // from_chars takes no sign of its own for "-.5" style texts
        std::from_chars(first, number.data() + number.size(), value);
        if (first != number.data())
            value = -value;
        if (value > 100)
            return 1;
    }
    return 0;
}

// ---- date and time ----

namespace {

constexpr std::size_t kMaxFormatted = 255;

// Pads with zeros but never shortens: 7 with two digits gives "07", 12 with one digit gives "12".
void appendNumber(std::u16string &out, int value, int minDigits)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int pad = minDigits - int(end - digits); pad > 0; --pad)
        out.push_back(u'0');
    for (const char *p = digits; p != end; ++p)
        out.push_back(char16_t(*p));
}

std::u16string toUtf16(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
}

void appendText(std::u16string &out, const QString &text)
{
    out.append(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
}

// Walks a Windows picture. handle(letter, count, out) writes a code and
// returns true, or returns false when the letter is no code of this kind.
template <typename Handler>
std::u16string walkPicture(const char16_t *picture, Handler handle)
{
    std::u16string out;
    const char16_t *p = picture;
    while (*p) {
        if (*p == u'\'') {
            ++p;
            while (*p) {
                if (*p == u'\'') {
                    // Doubling works only once a quote is open. Outside, '' opens and closes and
                    // writes nothing, while '''' writes one quote. A quote left open copies the
                    // rest of the picture.
                    if (p[1] == u'\'') { // '' inside quotes is one quote
                        out.push_back(u'\'');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                out.push_back(*p++);
            }
            continue;
        }
        // The handler gets the whole run of equal letters, and a run it accepts is consumed whole
        // whatever its length. A refused letter is copied singly, so "/" or a date letter in a
        // time picture comes out literally.
        char16_t letter = *p;
        int count = 0;
        while (p[count] == letter)
            ++count;
        if (handle(letter, count, out)) {
            p += count;
        } else {
            out.push_back(letter);
            ++p;
        }
    }
    return out;
}

// Null means the current local time. Fields out of range give an invalid date, which formatDate
// tests for.
QDateTime resolveTime(const SystemTime *time)
{
    if (!time)
        return QDateTime::currentDateTime();
    QDate date(time->year, time->month, time->day);
    QTime clock(time->hour, time->minute, time->second, time->milliseconds);
    return QDateTime(date, clock);
}

// The system's default time form: the locale's time with seconds, without
// the time-zone name that Qt's long form adds (a code "t" outside quotes,
// with the blank before it).
QString defaultTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // "h:mm:ss AP t" becomes "h:mm:ss AP". A doubled quote flips the state twice and so leaves
        // it unchanged.
        if (!quoted && c == u't') {
            while (out.endsWith(u' '))
                out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

// Up to 255 units pass; a longer result is replaced by the error text instead of being cut.
// Callers return out either way, so failure shows only in its text.
bool finish(StrStoreW &out, const std::u16string &text, const char16_t *error)
{
    if (text.size() > kMaxFormatted) {
        out.setString(error);
        return false;
    }
    out.setStringAndStringLength(text.c_str(), int(text.size()));
    return true;
}

} // namespace

// With a null format the system locale's long date is used. Otherwise the picture is walked: 5
// March 2024 under "dd.MM.yy" gives "05.03.24". Three letters of d or M select the short name,
// four or more the long one.
StrStoreW &formatDate(StrStoreW &out, const char16_t *format, const SystemTime *time)
{
    const char16_t *error = u"error getting date or in date format";
    QDateTime moment = resolveTime(time);
    QDate date = moment.date();
    if (!date.isValid()) {
        out.setString(error);
        return out;
    }
    QLocale locale = QLocale::system();
    if (!format) {
        finish(out, toUtf16(locale.toString(date, QLocale::LongFormat)), error);
        return out;
    }
    std::u16string text = walkPicture(format, [&](char16_t letter, int count, std::u16string &o) {
        switch (letter) {
        case u'd':
            if (count <= 2)
                appendNumber(o, date.day(), count);
            else
                appendText(o, locale.dayName(date.dayOfWeek(),
                                             count == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            return true;
        case u'M':
            if (count <= 2)
                appendNumber(o, date.month(), count);
            else
                appendText(o, locale.monthName(date.month(), count == 3 ? QLocale::ShortFormat
                                                                         : QLocale::LongFormat));
            return true;
        case u'y':
            // One or two letters keep the last two digits of the year, so 2005 is "5" for "y" and
            // "05" for "yy"; longer runs write at least four digits.
            if (count <= 2)
                appendNumber(o, date.year() % 100, count);
            else
                appendNumber(o, date.year(), 4);
            return true;
        case u'g':
            return true; // era: nothing is written
        default:
            return false;
        }
    });
    finish(out, text, error);
    return out;
}

StrStoreW &formatTime(StrStoreW &out, const char16_t *format, const SystemTime *time)
{
    const char16_t *error = u"error getting time or in time format";
    QDateTime moment = resolveTime(time);
    QTime clock = moment.time();
    // QDateTime replaces an invalid time on a valid date with midnight, so the caller's fields are
    // tested again here; otherwise hour 25 would print as 00.
    if (!clock.isValid() || (time && !QTime::isValid(time->hour, time->minute, time->second,
                                                     time->milliseconds))) {
        out.setString(error);
        return out;
    }
    QLocale locale = QLocale::system();
    if (!format) {
        // The default form is a Qt format, not a Windows picture, so it goes to QLocale and not
        // through walkPicture.
        finish(out, toUtf16(locale.toString(clock, defaultTimeFormat(locale))), error);
        return out;
    }
    std::u16string text = walkPicture(format, [&](char16_t letter, int count, std::u16string &o) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int hour12 = clock.hour() % 12 == 0 ? 12 : clock.hour() % 12;
        switch (letter) {
        case u'h':
            appendNumber(o, hour12, count >= 2 ? 2 : 1);
            return true;
        case u'H':
            appendNumber(o, clock.hour(), count >= 2 ? 2 : 1);
            return true;
        case u'm':
            appendNumber(o, clock.minute(), count >= 2 ? 2 : 1);
            return true;
        case u's':
            appendNumber(o, clock.second(), count >= 2 ? 2 : 1);
            return true;
        case u't': {
            QString marker = clock.hour() < 12 ? locale.amText() : locale.pmText();
            appendText(o, count >= 2 ? marker : marker.left(1));
            return true;
        }
        default:
            return false;
        }
    });
    finish(out, text, error);
    return out;
}

// Returns the last write time in 100-nanosecond units, or 0 on failure. The optional ok is set on
// every path, while sizeHigh, the upper 32 bits of the size, is written only on success.
FileTime getFileWriteTime(const char16_t *path, uint32_t *sizeHigh, bool *ok)
{
    if (ok)
        *ok = false;
    if (!path || !*path)
        return 0;
    QByteArray name = QFile::encodeName(QString::fromUtf16(path));
    int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    // Size and time come from the open descriptor, so both describe the same file even if the path
    // is replaced meanwhile.
    int result = ::fstat(fd, &info);
    ::close(fd);
    if (result != 0)
        return 0;
    if (sizeHigh)
        *sizeHigh = uint32_t(uint64_t(info.st_size) >> 32);
    if (ok)
        *ok = true;
    // Seconds are moved to the earlier origin before scaling, so a time of 0 s and 250 ns gives
    // 116444736000000002. A negative tv_sec wraps as unsigned, and the addition brings it back
    // into range.
    return (uint64_t(info.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
           uint64_t(info.st_mtim.tv_nsec) / 100;
}
