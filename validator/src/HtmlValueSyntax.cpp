// The value syntaxes of HTML's attributes, as the HTML standard defines
// them ("Common microsyntaxes"), and URLs as the URL standard does.
#include "HtmlValueSyntax.h"
#include "LanguageSubtags.h"
#include "Text.h"

#include <algorithm>
#include <set>
#include <vector>

namespace zntengine {
namespace {

using View = std::u16string_view;

bool isHexDigit(char16_t c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isAlnum(char16_t c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c);
}

// Returns a part of the same characters, so the result is valid as long as the caller's text is. A
// value of nothing but white space gives an empty view.
View trimmed(View v)
{
    while (!v.empty() && isSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

// The words of a value separated by ASCII white space.
std::vector<View> words(View v)
{
    std::vector<View> out;
    size_t p = 0;
    while (p < v.size()) {
        while (p < v.size() && isSpace(v[p]))
            ++p;
        const size_t begin = p;
        while (p < v.size() && !isSpace(v[p]))
            ++p;
        if (p > begin)
            out.push_back(v.substr(begin, p - begin));
    }
    return out;
}

// Unlike words, this keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty value gives
// one empty piece. The result is thus never empty, which lets isLanguageTag read its first element
// without a check, and lets callers report empty entries.
std::vector<View> split(View v, char16_t separator)
{
    std::vector<View> out;
    size_t begin = 0;
    // p runs one past the last character so that the piece after the last separator is stored too.
    for (size_t p = 0; p <= v.size(); ++p)
        if (p == v.size() || v[p] == separator) {
            out.push_back(v.substr(begin, p - begin));
            begin = p + 1;
        }
    return out;
}

// Reads exactly n digits (n 0: one or more) at p; -1 when there are none.
long digitsAt(View v, size_t &p, size_t n = 0)
{
    const size_t begin = p;
    long value = 0;
    while (p < v.size() && isAsciiDigit(v[p]) && (n == 0 || p - begin < n)) {
        // Once the value reaches 2^40 it stays there, while p still moves past the remaining
        // digits. Callers that check the length or the end of the text therefore see the whole
        // run.
        value = std::min(value * 10 + (v[p] - u'0'), 1L << 40);
        ++p;
    }
    // With n set to 2, "5:" gives -1, although p has already moved past the 5. After a failure p
    // is of no further use, so callers give up or try again from a saved position.
    if (p == begin || (n && p - begin != n))
        return -1;
    return value;
}

// The building block of the parsers below: p moves on when the character is there and stays put
// when it is not, so several alternatives can be tried one after another.
bool take(View v, size_t &p, char16_t c)
{
    if (p < v.size() && v[p] == c) {
        ++p;
        return true;
    }
    return false;
}

bool isLeap(long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be from 1 to 12, because it is used as an index; the callers check that first.
// February has 29 days in 2000 and 2024, but 28 in 1900, a century that 400 does not divide.
int daysIn(long year, long month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// The parsers below read one piece at p and set reason on a fault.

bool year(View v, size_t &p, long &y, std::u16string &reason)
{
    const size_t begin = p;
    y = digitsAt(v, p);
    // The length is checked apart from the value, so "999" is refused and "0999" is not. Years of
    // more than four digits are accepted.
    if (y < 0 || p - begin < 4) {
        reason = u"a year of at least four digits is expected";
        return false;
    }
    if (y == 0) {
        reason = u"the year must be greater than zero";
        return false;
    }
    return true;
}

// Reads YYYY-MM and leaves p behind the month. Both date and isMonth use it, and y and m are
// handed back because the number of days depends on them.
bool month(View v, size_t &p, long &y, long &m, std::u16string &reason)
{
    if (!year(v, p, y, reason))
        return false;
    if (!take(v, p, u'-') || (m = digitsAt(v, p, 2)) < 0) {
        reason = u"a date is written YYYY-MM-DD";
        return false;
    }
    if (m < 1 || m > 12) {
        reason = u"the month must be from 01 to 12";
        return false;
    }
    return true;
}

bool date(View v, size_t &p, std::u16string &reason)
{
    long y = 0, m = 0, d = 0;
    if (!month(v, p, y, m, reason))
        return false;
    if (!take(v, p, u'-') || (d = digitsAt(v, p, 2)) < 0) {
        reason = u"a date is written YYYY-MM-DD";
        return false;
    }
    // The month was checked just before, so daysIn gets a valid index. For 2023-02-29 the limit is
    // 28 and the day is refused.
    if (d < 1 || d > daysIn(y, m)) {
        reason = u"that month has no such day";
        return false;
    }
    return true;
}

// Reads a time from p and stops behind the last part it recognises. Seconds and their fraction are
// optional, and whatever follows is left to the caller, such as a zone or the check for the end of
// the text.
bool time(View v, size_t &p, std::u16string &reason)
{
    long h = digitsAt(v, p, 2), m = -1;
    if (h < 0 || !take(v, p, u':') || (m = digitsAt(v, p, 2)) < 0) {
        reason = u"a time is written HH:MM, HH:MM:SS or HH:MM:SS.sss";
        return false;
    }
    if (h > 23 || m > 59) {
        reason = h > 23 ? u"the hour must be from 00 to 23" : u"the minute must be from 00 to 59";
        return false;
    }
    if (take(v, p, u':')) {
        const long s = digitsAt(v, p, 2);
        // The limit is 59, so a leap second written as 60 is refused.
        if (s < 0 || s > 59) {
            reason = u"the second must be from 00 to 59";
            return false;
        }
        if (take(v, p, u'.')) {
            const size_t begin = p;
            // The digits are counted rather than valued: ".5" and ".250" pass, while "." and
            // ".1234" do not.
            if (digitsAt(v, p) < 0 || p - begin > 3) {
                reason = u"a fraction of a second has one to three digits";
                return false;
            }
        }
    }
    return true;
}

// Reads "Z" or a signed offset. When there is neither a "Z" nor a sign, it returns false and
// leaves reason alone; isGlobalDateTime uses that to tell a missing offset from a malformed one.
bool zone(View v, size_t &p, std::u16string &reason)
{
    if (take(v, p, u'Z'))
        return true;
    if (!take(v, p, u'+') && !take(v, p, u'-'))
        return false;
    const long h = digitsAt(v, p, 2);
    // The result is ignored because the colon is optional: "+05:30" and "+0530" are both read.
    take(v, p, u':');
    const long m = digitsAt(v, p, 2);
    if (h < 0 || m < 0 || h > 23 || m > 59) {
        reason = u"a time-zone offset is written +HH:MM or -HH:MM";
        return false;
    }
    return true;
}

// The whole value must be read by one of the parsers.
template <typename Parse>
bool whole(View v, std::u16string &reason, const Parse &parse)
{
    // When the parser succeeds but text is left over, why is still empty, so reason ends up empty
    // while the result is false. The return value, not the text, tells whether the value fits.
    size_t p = 0;
    std::u16string why;
    if (parse(p, why) && p == v.size())
        return true;
    reason = why;
    return false;
}

bool isDate(View v, std::u16string &reason)
{
    return whole(v, reason, [&](size_t &p, std::u16string &r) { return date(v, p, r); });
}

bool isLocalDateTime(View v, std::u16string &reason)
{
    return whole(v, reason, [&](size_t &p, std::u16string &r) {
        // The comma expression stores the message and yields false, so a missing joiner ends the
        // chain with its own reason. A "T" or a single space is accepted between date and time.
        return date(v, p, r) && (take(v, p, u'T') || take(v, p, u' ') || (r = u"a date and a time are joined by \"T\"", false)) &&
               time(v, p, r);
    });
}

bool isGlobalDateTime(View v, std::u16string &reason)
{
    return whole(v, reason, [&](size_t &p, std::u16string &r) {
        // zone sets r for a malformed offset alone. If r is still empty here, the offset is
        // missing altogether and gets its own message.
        return date(v, p, r) && (take(v, p, u'T') || take(v, p, u' ') || (r = u"a date and a time are joined by \"T\"", false)) &&
               time(v, p, r) && (zone(v, p, r) || (r.empty() ? (r = u"a time-zone offset is expected", false) : false));
    });
}

bool isMonth(View v, std::u16string &reason)
{
    return whole(v, reason, [&](size_t &p, std::u16string &r) {
        long y = 0, m = 0;
        return month(v, p, y, m, r);
    });
}

// Thursday is day 4 of the week (Monday 1): a year has 53 weeks when it
// starts on a Thursday, or on a Wednesday in a leap year.
int weekday(long y, long m, long d)
{
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as part of the year before, which puts the leap day at the end of
    // the counted year.
    if (m < 3)
        --y;
    // The sum modulo 7 gives 0 for Sunday, which the next line turns into 7. For 1 January 2020, y
    // becomes 2019 and the sum is 2019 + 504 - 20 + 5 + 0 + 1 = 2509, which leaves 3, a Wednesday.
    const int sunday0 = int((y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7);
    return sunday0 == 0 ? 7 : sunday0;
}

bool isWeek(View v, std::u16string &reason)
{
    return whole(v, reason, [&](size_t &p, std::u16string &r) {
        long y = 0;
        if (!year(v, p, y, r))
            return false;
        long w = -1;
        if (!take(v, p, u'-') || !take(v, p, u'W') || (w = digitsAt(v, p, 2)) < 0) {
            r = u"a week is written YYYY-Www";
            return false;
        }
        const int first = weekday(y, 1, 1);
        // 2020 begins on a Wednesday and is a leap year, so "2020-W53" is accepted. 2021 begins on
        // a Friday and has 52 weeks, so "2021-W53" is refused.
        const long weeks = (first == 4 || (first == 3 && isLeap(y))) ? 53 : 52;
        if (w < 1 || w > weeks) {
            r = u"that year has no such week";
            return false;
        }
        return true;
    });
}

bool isTime(View v, std::u16string &reason)
{
    return whole(v, reason, [&](size_t &p, std::u16string &r) { return time(v, p, r); });
}

// A duration: "P" with days and a "T" part of hours, minutes and seconds, or
// components such as "4h 18m 3s".
bool isDuration(View v)
{
    size_t p = 0;
    if (take(v, p, u'P')) {
        bool any = false;
        // q is a trial position. p takes it over after a number and its unit have both been read,
        // so a number with a different unit is left for the next step to look at.
        size_t q = p;
        if (digitsAt(v, q) >= 0 && take(v, q, u'D')) {
            p = q;
            any = true;
        }
        if (take(v, p, u'T')) {
            bool part = false;
            // The units are tried in this order, each at most once, so "PT4H18M" is read and
            // "PT18M4H" is not.
            for (char16_t unit : {u'H', u'M'}) {
                q = p;
                if (digitsAt(v, q) >= 0 && take(v, q, unit)) {
                    p = q;
                    part = true;
                }
            }
            q = p;
            // A number still standing here can only be seconds, so from now on a mismatch refuses
            // the whole value. Seconds alone may carry a fraction.
            if (digitsAt(v, q) >= 0) {
                if (take(v, q, u'.') && digitsAt(v, q) < 0)
                    return false;
                if (!take(v, q, u'S'))
                    return false;
                p = q;
                part = true;
            }
            // A "T" has to be followed by at least one part, and a bare "P" fails at the end
            // because any is still false.
            if (!part)
                return false;
            any = true;
        }
        return any && p == v.size();
    }
    // The second form takes its components in any order, but each unit once: "3s 4h" passes and
    // "4h 2h" does not, because the insertion of the second "h" fails.
    std::set<char16_t> seen;
    p = 0;
    while (p < v.size() && isSpace(v[p]))
        ++p;
    if (p == v.size())
        return false;
    while (p < v.size()) {
        if (digitsAt(v, p) < 0)
            return false;
        // At the end of the text the unit becomes 0, which is none of the letters below, so a bare
        // number such as "4" is refused.
        char16_t unit = p < v.size() ? asciiLower(v[p]) : 0;
        if (unit == u'.') {
            ++p;
            if (digitsAt(v, p) < 0)
                return false;
            unit = p < v.size() ? asciiLower(v[p]) : 0;
            // After a fraction the "s" must follow directly, so "1.5s" is read and "1.5h" is not.
            if (unit != u's')
                return false;
        }
        while (p < v.size() && isSpace(v[p]))
            ++p;
        unit = p < v.size() ? asciiLower(v[p]) : 0;
        if ((unit != u'w' && unit != u'd' && unit != u'h' && unit != u'm' && unit != u's') || !seen.insert(unit).second)
            return false;
        ++p;
        while (p < v.size() && isSpace(v[p]))
            ++p;
    }
    return true;
}

// Accepts a value that fits at least one of the forms. The reasons of the single parsers are
// thrown away, since a failure of one form says nothing about which form was meant, and one
// general message is given instead.
bool isTimeValue(View v, std::u16string &reason)
{
    std::u16string ignored;
    size_t p = 0;
    long y = 0;
    // The yearless date --MM-DD or MM-DD.
    const auto yearless = [&] {
        size_t q = 0;
        if (take(v, q, u'-'))
            if (!take(v, q, u'-'))
                return false;
        const long m = digitsAt(v, q, 2);
        if (m < 1 || m > 12 || !take(v, q, u'-'))
            return false;
        const long d = digitsAt(v, q, 2);
        // Without a year the day is checked against 2000, a leap year, so "02-29" is accepted. The
        // month was checked before it is used here.
        return d >= 1 && d <= daysIn(2000, m) && q == v.size();
    };
    const auto onlyYear = [&] { return year(v, p, y, ignored) && p == v.size(); };
    const auto onlyZone = [&] {
        size_t q = 0;
        return zone(v, q, ignored) && q == v.size();
    };
    if (isDate(v, ignored) || isMonth(v, ignored) || isWeek(v, ignored) || isTime(v, ignored) ||
        isLocalDateTime(v, ignored) || isGlobalDateTime(v, ignored) || yearless() || onlyYear() || onlyZone() ||
        isDuration(v))
        return true;
    reason = u"a date, time, date and time, month, week, year, time-zone offset or duration is expected";
    return false;
}

// A minus sign is accepted if sign is set, and a plus sign is not. An empty value or a lone "-"
// fails because at least one digit is needed.
bool isInteger(View v, bool sign)
{
    size_t p = 0;
    if (sign)
        take(v, p, u'-');
    return digitsAt(v, p) >= 0 && p == v.size();
}

// A valid floating-point number; negative tells whether it is below zero,
// zero whether it is zero.
bool isFloat(View v, bool &negative, bool &zero)
{
    // Works on the text and does not convert the number, so very long values neither overflow nor
    // round to zero. negative and zero are meaningful when the result is true; a return halfway
    // leaves them unfinished.
    size_t p = 0;
    negative = take(v, p, u'-');
    bool digits = false;
    zero = true;
    while (p < v.size() && isAsciiDigit(v[p])) {
        // zero stays true as long as the digits before the exponent are all 0. The exponent is not
        // looked at, since 0e5 is still zero.
        zero = zero && v[p] == u'0';
        digits = true;
        ++p;
    }
    if (take(v, p, u'.')) {
        const size_t begin = p;
        while (p < v.size() && isAsciiDigit(v[p])) {
            zero = zero && v[p] == u'0';
            ++p;
        }
        // A point needs a digit after it but not before it: ".5" is a number and "5." is not.
        if (p == begin)
            return false;
        digits = true;
    }
    if (!digits)
        return false;
    if (p < v.size() && (v[p] == u'e' || v[p] == u'E')) {
        ++p;
        if (!take(v, p, u'-'))
            take(v, p, u'+');
        if (digitsAt(v, p) < 0)
            return false;
    }
    // "-0" and "-0.0" are not below zero, so the rule for non-negative numbers lets them pass.
    negative = negative && !zero;
    return p == v.size();
}

// A subtag in one of the registry's lists (lower case, sorted).
template <size_t N>
bool registered(const std::string_view (&list)[N], View subtag)
{
    // The lists hold narrow strings, so the subtag is narrowed as it is lowered. That loses
    // nothing here, because isLanguageTag has already refused everything but letters, digits and
    // hyphens.
    std::string lower;
    for (char16_t c : subtag)
        lower.push_back(char(asciiLower(c)));
    return std::binary_search(std::begin(list), std::end(list), std::string_view(lower));
}

// Within a private-use range of the registry ("qaa" to "qtz" ...).
bool inRange(View subtag, std::string_view from, std::string_view to)
{
    // Text of another length could fall between the ends by alphabetical order alone: "qb" sorts
    // between "qaa" and "qtz". Equal length rules that out.
    if (subtag.size() != from.size())
        return false;
    std::string lower;
    for (char16_t c : subtag)
        lower.push_back(char(asciiLower(c)));
    return lower >= from && lower <= to;
}

bool allOf(View v, bool (*test)(char16_t))
{
    return std::all_of(v.begin(), v.end(), test);
}

// A language tag (BCP 47): subtags of letters and digits separated by
// hyphens, each where the tag's grammar puts it and in IANA's registry: a
// language, extended languages, a script, a region, variants, then
// extensions and private use.
bool isLanguageTag(View v, std::u16string &reason)
{
    // The subtags are read from left to right with i, and their length and kind of character
    // decide which part of the tag each one can be. For "zh-Hant-TW", "zh" is the language, four
    // letters make "Hant" a script and two letters make "TW" a region.
    const std::vector<View> subtags = split(v, u'-');
    // These checks cover the whole tag first, so the steps below can rely on subtags of one to
    // eight letters or digits.
    for (View s : subtags) {
        if (s.empty() || !allOf(s, isAlnum)) {
            reason = u"a language tag is made of letters and digits separated by hyphens (as \"en-US\")";
            return false;
        }
        if (s.size() > 8) {
            reason = u"no part of a language tag is longer than eight characters";
            return false;
        }
    }
    // Some old tags are registered as a whole and do not follow the grammar, so they are looked up
    // before the tag is taken apart.
    if (registered(kGrandfatheredTags, v))
        return true;
    // Stores the message and returns false, which lets a check end with a single return.
    auto fault = [&](View subtag, const char16_t *what) {
        reason = u"\"" + std::u16string(subtag) + u"\" is not " + what + u" of IANA's language subtag registry";
        return false;
    };
    size_t i = 0;
    const View first = subtags[0];
    // A tag that begins with "x" is for private use throughout, so nothing after it is looked up.
    // It does need at least one more subtag.
    if (first.size() == 1 && asciiLower(first[0]) == u'x')
        return subtags.size() > 1 || fault(first, u"a language");
    // Four letters are the length of a script and are not accepted as a language. The private
    // range from "qaa" to "qtz" is tested separately.
    if (first.size() < 2 || first.size() == 4 || !allOf(first, isAsciiAlpha) ||
        !(registered(kLanguageSubtags, first) || inRange(first, "qaa", "qtz")))
        return fault(first, u"a language");
    ++i;
    // Up to three extended languages may follow. They have three letters, which keeps them apart
    // from a region of three digits such as "419".
    for (int extlangs = 0; extlangs < 3 && i < subtags.size() && subtags[i].size() == 3 &&
                           allOf(subtags[i], isAsciiAlpha);
         ++extlangs, ++i)
        if (!registered(kExtlangSubtags, subtags[i]))
            return fault(subtags[i], u"an extended language");
    if (i < subtags.size() && subtags[i].size() == 4 && allOf(subtags[i], isAsciiAlpha)) {
        if (!registered(kScriptSubtags, subtags[i]) && !inRange(subtags[i], "qaaa", "qabx"))
            return fault(subtags[i], u"a script");
        ++i;
    }
    if (i < subtags.size() && ((subtags[i].size() == 2 && allOf(subtags[i], isAsciiAlpha)) ||
                               (subtags[i].size() == 3 && allOf(subtags[i], isAsciiDigit)))) {
        const View r = subtags[i];
        if (!registered(kRegionSubtags, r) && !inRange(r, "aa", "aa") && !inRange(r, "qm", "qz") &&
            !inRange(r, "xa", "xz") && !inRange(r, "zz", "zz"))
            return fault(r, u"a region");
        ++i;
    }
    // A variant has at least five characters, or four when it starts with a digit. That digit is
    // what separates "1996" in "de-1996" from a script.
    for (; i < subtags.size() && (subtags[i].size() >= 5 || (subtags[i].size() == 4 && isAsciiDigit(subtags[i][0])));
         ++i)
        if (!registered(kVariantSubtags, subtags[i]))
            return fault(subtags[i], u"a variant");
    // Extensions: a registered singleton and its subtags of two to eight
    // characters; after "x" anything is private.
    while (i < subtags.size()) {
        const View singleton = subtags[i];
        // What is left must begin with a single character. In "en-US-GB" the region has already
        // been read, so "GB" ends up here and is refused.
        if (singleton.size() != 1)
            return fault(singleton, u"a subtag in this place");
        ++i;
        if (asciiLower(singleton[0]) == u'x')
            return i < subtags.size() || fault(singleton, u"a subtag in this place");
        // The extensions registered: Unicode locales ("u") and transformed content ("t").
        if (asciiLower(singleton[0]) != u'u' && asciiLower(singleton[0]) != u't')
            return fault(singleton, u"an extension");
        const size_t begin = i;
        // The subtags of an extension run up to the next single character. In "en-u-ca-gregory",
        // "ca" and "gregory" belong to "u". The upper limit of eight characters was checked at the
        // start.
        while (i < subtags.size() && subtags[i].size() >= 2)
            ++i;
        if (i == begin)
            return fault(singleton, u"a subtag in this place");
    }
    return true;
}

// The token characters of HTTP, which make up both halves of a MIME type and the names of its
// parameters. An empty text is not a token. extra is static, so the lambda can use it without a
// capture.
bool isToken(View v)
{
    static const std::u16string_view extra = u"!#$%&'*+-.^_`|~";
    return !v.empty() && std::all_of(v.begin(), v.end(), [](char16_t c) {
        return isAlnum(c) || extra.find(c) != View::npos;
    });
}

// Checks the type and subtype first, then the parameters. White space around the value is the
// caller's business: a space before the semicolon would count as part of the subtype and be
// refused. With parameters set to false a semicolon is itself a fault, which the list of accepted
// types uses.
bool isMimeType(View v, std::u16string &reason, bool parameters = true)
{
    const size_t semicolon = v.find(u';');
    const View essence = v.substr(0, semicolon);
    const size_t slash = essence.find(u'/');
    if (slash == View::npos) {
        reason = u"a MIME type is written type/subtype (as \"text/html\")";
        return false;
    }
    if (!isToken(essence.substr(0, slash)) || !isToken(essence.substr(slash + 1))) {
        reason = u"a MIME type is written type/subtype (as \"text/html\")";
        return false;
    }
    if (semicolon == View::npos)
        return true;
    if (!parameters) {
        reason = u"parameters are not allowed here";
        return false;
    }
    for (View parameter : split(v.substr(semicolon + 1), u';')) {
        parameter = trimmed(parameter);
        const size_t equals = parameter.find(u'=');
        // An empty parameter has no "=" and is refused here, so a trailing semicolon is a fault as
        // well. A space before the "=" is not part of a token and fails too.
        if (equals == View::npos || !isToken(parameter.substr(0, equals))) {
            reason = u"a parameter of a MIME type is written name=value";
            return false;
        }
        const View value = parameter.substr(equals + 1);
        if (!isToken(value) && !(value.size() >= 2 && value.front() == u'"' && value.back() == u'"')) {
            reason = u"a parameter of a MIME type is written name=value";
            return false;
        }
    }
    return true;
}

// A URL: no white space, no backslash, percent signs that start an escape,
// and for the schemes with a host (http, https, ftp, ws, wss) a host that
// is one.
bool isUrl(View raw, std::u16string &reason)
{
    // White space around the URL is ignored, so what is left to find in the loop is white space
    // inside it.
    const View v = trimmed(raw);
    for (char16_t c : v)
        if (isSpace(c)) {
            reason = u"a URL may not hold white space (write a space as %20)";
            return false;
        }
    // end is where the fragment starts, or the length when there is none: npos is the largest
    // size_t, so min picks the size. Backslashes are checked only before end.
    const size_t end = std::min(v.find(u'#'), v.size());
    if (end < v.size() && v.find(u'#', end + 1) != View::npos) {
        reason = u"a URL holds one \"#\" (write another one as %23)";
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == u'\\' && i < end) {
            reason = u"a backslash is not a path separator in a URL: write \"/\"";
            return false;
        }
        // Both digits must lie within the text, so "%4" at the very end is refused along with
        // "%zz".
        if (v[i] == u'%' && !(i + 2 < v.size() && isHexDigit(v[i + 1]) && isHexDigit(v[i + 2]))) {
            reason = u"\"%\" in a URL starts an escape and must be followed by two hexadecimal digits";
            return false;
        }
    }
    size_t colon = v.find(u':');
    // Without a scheme there is no host to check. A colon in first place, or a first character
    // that is not a letter, cannot belong to a scheme.
    if (colon == View::npos || colon == 0 || !isAsciiAlpha(v[0]))
        return true; // relative
    // In "a/b:c" the slash comes before the colon and is no scheme character, so the value is a
    // relative path.
    for (size_t i = 0; i < colon; ++i)
        if (!isAlnum(v[i]) && v[i] != u'+' && v[i] != u'-' && v[i] != u'.')
            return true; // a colon in a relative path
    const std::u16string scheme = asciiLower(v.substr(0, colon));
    // Schemes such as mailto or data have no host in this form, so the general checks above are
    // enough for them.
    if (scheme != u"http" && scheme != u"https" && scheme != u"ftp" && scheme != u"ws" && scheme != u"wss")
        return true;
    View rest = v.substr(colon + 1);
    if (!rest.starts_with(u"//"))
        return true; // a relative reference of the same scheme
    rest.remove_prefix(2);
    View authority = rest.substr(0, std::min(rest.find_first_of(u"/?#"), rest.size()));
    const size_t at = authority.rfind(u'@');
    if (at != View::npos) {
        reason = u"a URL may not hold a user name or password";
        return false;
    }
    View host = authority;
    // An IPv6 address stands in brackets and contains colons itself, so it is split off before a
    // colon is taken as the start of a port.
    if (host.starts_with(u"[")) {
        const size_t close = host.find(u']');
        if (close == View::npos) {
            reason = u"the host's \"[\" is never closed";
            return false;
        }
        host = host.substr(close + 1);
        if (!host.empty() && host.front() != u':') {
            reason = u"the host holds characters after its \"]\"";
            return false;
        }
        if (!host.empty())
            host.remove_prefix(1);
        if (!host.empty() && (!isInteger(host, false) || host.size() > 5)) {
            reason = u"the port must be a number";
            return false;
        }
        return true;
    }
    const size_t portColon = host.find(u':');
    if (portColon != View::npos) {
        const View port = host.substr(portColon + 1);
        host = host.substr(0, portColon);
        if (!port.empty() && (!isInteger(port, false) || port.size() > 5)) {
            reason = u"the port must be a number";
            return false;
        }
    }
    if (host.empty()) {
        reason = u"the host is missing";
        return false;
    }
    static const std::u16string_view forbidden = u"<>^|[]\"{}`";
    for (char16_t c : host)
        if (forbidden.find(c) != View::npos || c < 0x20) {
            reason = u"the host may not hold \"" + std::u16string(1, c) + u"\"";
            return false;
        }
    const std::vector<View> labels = split(host, u'.');
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i].empty() && i + 1 < labels.size()) {
            reason = u"a name of the host is empty (two dots in a row, or a leading dot)";
            return false;
        }
    return true;
}

// Image candidates: "url [descriptor], ...". widths tells whether some
// candidate has a width descriptor.
bool isSrcset(View v, std::u16string &reason, bool &widths)
{
    // Reads one candidate per turn: skip white space and commas, take the URL up to white space,
    // then the descriptor up to a comma. densities and sizes collect what has been used, so that
    // two images cannot claim the same one. They compare the numbers as written.
    widths = false;
    std::set<std::u16string> densities, sizes;
    bool densitySeen = false;
    size_t p = 0;
    const size_t n = v.size();
    while (true) {
        while (p < n && (isSpace(v[p]) || v[p] == u','))
            ++p;
        if (p >= n)
            break;
        const size_t urlBegin = p;
        while (p < n && !isSpace(v[p]))
            ++p;
        View url = v.substr(urlBegin, p - urlBegin);
        bool ended = false;
        // A comma at the end of the URL ends the candidate without a descriptor. In "a.png, b.png
        // 2x" the first URL is read as "a.png,", loses its comma and counts as 1x. Commas inside a
        // URL are left alone.
        while (!url.empty() && url.back() == u',') {
            url.remove_suffix(1);
            ended = true;
        }
        View descriptor;
        if (!ended) {
            const size_t begin = p;
            while (p < n && v[p] != u',')
                ++p;
            descriptor = trimmed(v.substr(begin, p - begin));
        }
        if (descriptor.empty()) {
            // An image without a descriptor takes the density 1, so it clashes with a second such
            // image and with one marked "1x".
            if (!densities.insert(u"1").second) {
                reason = u"two images have the same density (an image without one has 1x)";
                return false;
            }
            densitySeen = true;
            continue;
        }
        const std::vector<View> parts = words(descriptor);
        if (parts.size() != 1) {
            reason = u"each image takes one descriptor, a width (as \"100w\") or a density (as \"2x\")";
            return false;
        }
        const View d = parts[0];
        const char16_t unit = d.back();
        const View number = d.substr(0, d.size() - 1);
        bool negative = false, zero = false;
        // A width is a whole number with at least one digit other than 0, so "0w" is refused. The
        // unit is compared exactly, in lower case.
        if (unit == u'w' && isInteger(number, false) && number.find_first_not_of(u'0') != View::npos) {
            widths = true;
            if (!sizes.insert(std::u16string(number)).second) {
                reason = u"two images have the same width";
                return false;
            }
        } else if (unit == u'x' && isFloat(number, negative, zero) && !negative && !zero) {
            densitySeen = true;
            if (!densities.insert(std::u16string(number)).second) {
                reason = u"two images have the same density";
                return false;
            }
        } else {
            reason = u"\"" + std::u16string(d) + u"\" is neither a width (as \"100w\") nor a density (as \"2x\")";
            return false;
        }
    }
    // An image without a descriptor counts as a density here, so "a.png, b.png 100w" is refused as
    // a mixture.
    if (widths && densitySeen) {
        reason = u"images with widths and images with densities may not be mixed";
        return false;
    }
    return true;
}

bool isLength(View v)
{
    if (v == u"0")
        return true;
    // For the mathematical functions the name and the closing parenthesis are checked, and the
    // expression between them is not examined.
    if (startsWithIgnoreCase(v, "calc(") || startsWithIgnoreCase(v, "min(") || startsWithIgnoreCase(v, "max(") ||
        startsWithIgnoreCase(v, "clamp("))
        return v.back() == u')';
    size_t p = 0;
    while (p < v.size() && (isAsciiDigit(v[p]) || v[p] == u'.' || v[p] == u'-' || v[p] == u'+' || v[p] == u'e'))
        ++p;
    if (p == 0 || p == v.size())
        return false;
    const std::u16string unit = asciiLower(v.substr(p));
    for (std::u16string_view u : {u"px", u"em", u"rem", u"ex", u"ch", u"vw", u"vh", u"vmin", u"vmax", u"cm", u"mm",
                                  u"in", u"pt", u"pc", u"q", u"svw", u"lvw", u"dvw", u"cqw", u"cqi", u"lh", u"rlh"})
        if (unit == u)
            return true;
    return false;
}

// Parentheses that open and close in order.
bool balanced(View v)
{
    int depth = 0;
    for (char16_t c : v) {
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        // Stops at a ")" that closes nothing; without this ")(" would pass, since its depth ends
        // at 0.
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

// A light check of form: matching parentheses, no empty query in a list, and no query that stops
// at a joining word, as in "screen and". Names of features and their values are not looked up, so
// an unknown feature passes.
bool isMediaQueryList(View v, std::u16string &reason)
{
    if (!balanced(v)) {
        reason = u"its parentheses do not match";
        return false;
    }
    const std::vector<View> queries = split(v, u',');
    for (size_t i = 0; i < queries.size(); ++i) {
        const std::vector<View> w = words(queries[i]);
        if (w.empty()) {
            if (queries.size() == 1)
                return true; // an empty list
            reason = u"a query of the list is empty";
            return false;
        }
        const View last = w.back();
        if (equalsIgnoreCase(last, "and") || equalsIgnoreCase(last, "or") || equalsIgnoreCase(last, "not") ||
            equalsIgnoreCase(last, "only")) {
            reason = u"a query ends with \"" + std::u16string(last) + u"\"";
            return false;
        }
    }
    return true;
}

bool isSourceSizes(View v, std::u16string &reason)
{
    const std::vector<View> entries = split(v, u',');
    for (size_t i = 0; i < entries.size(); ++i) {
        const View entry = trimmed(entries[i]);
        if (entry.empty()) {
            reason = u"an entry of the list is empty";
            return false;
        }
        if (i == 0 && entries.size() == 1 && equalsIgnoreCase(entry, "auto"))
            return true;
        // The length is the last token (a function may hold spaces).
        size_t lengthBegin = entry.size();
        if (entry.back() == u')') {
            int depth = 0;
            // Walks back from the closing parenthesis to the one that opens it. For "(min-width:
            // 600px) calc(100vw - 20px)" the depth returns to 0 at the "(" of calc, and the inner
            // loop then takes in the name "calc". The form of the loop lets p reach 0 without
            // running below it.
            for (size_t p = entry.size(); p-- > 0;) {
                depth += entry[p] == u')' ? 1 : entry[p] == u'(' ? -1 : 0;
                if (depth == 0) {
                    lengthBegin = p;
                    while (lengthBegin > 0 && isAlnum(entry[lengthBegin - 1]))
                        --lengthBegin;
                    break;
                }
            }
        } else {
            // For "(min-width: 600px) 50vw" this stops at the space, which gives "50vw" as the
            // length and the rest as the condition.
            while (lengthBegin > 0 && !isSpace(entry[lengthBegin - 1]) && entry[lengthBegin - 1] != u')')
                --lengthBegin;
        }
        const View length = entry.substr(lengthBegin);
        const View condition = trimmed(entry.substr(0, lengthBegin));
        // If no opening parenthesis was found, lengthBegin is still the end of the entry. The
        // length is then empty and is refused here.
        if (!isLength(length)) {
            reason = u"\"" + std::u16string(entry) + u"\" does not end with a length (as \"100vw\")";
            return false;
        }
        if (!condition.empty() && !(condition.front() == u'(' || startsWithIgnoreCase(condition, "not "))) {
            reason = u"\"" + std::u16string(condition) + u"\" is not a media condition";
            return false;
        }
        if (!condition.empty() && !balanced(condition)) {
            reason = u"the parentheses of \"" + std::u16string(condition) + u"\" do not match";
            return false;
        }
    }
    return true;
}

bool wordAmong(View word, std::initializer_list<std::string_view> list)
{
    for (std::string_view w : list)
        if (equalsIgnoreCase(word, w))
            return true;
    return false;
}

// An autofill detail list: "on", "off", or [section-*] [shipping|billing]
// then a field name, or a contact kind and a contact field, then "webauthn".
bool isAutofill(View v, std::u16string &reason)
{
    // i moves through the words in their fixed order, and each optional part advances it when it
    // matches. In "section-a shipping home tel webauthn" the five steps bring i to 5, the number
    // of words. A word left over at the end is reported as out of place.
    std::vector<View> w = words(v);
    if (w.size() == 1 && (equalsIgnoreCase(w[0], "on") || equalsIgnoreCase(w[0], "off")))
        return true;
    size_t i = 0;
    // "section-" has eight characters, so a longer word is needed to give the section a name.
    if (i < w.size() && startsWithIgnoreCase(w[i], "section-") && w[i].size() > 8)
        ++i;
    if (i < w.size() && wordAmong(w[i], {"shipping", "billing"}))
        ++i;
    static const std::initializer_list<std::string_view> fields = {
        "name", "honorific-prefix", "given-name", "additional-name", "family-name", "honorific-suffix", "nickname",
        "username", "new-password", "current-password", "one-time-code", "organization-title", "organization",
        "street-address", "address-line1", "address-line2", "address-line3", "address-level4", "address-level3",
        "address-level2", "address-level1", "country", "country-name", "postal-code", "cc-name", "cc-given-name",
        "cc-additional-name", "cc-family-name", "cc-number", "cc-exp", "cc-exp-month", "cc-exp-year", "cc-csc",
        "cc-type", "transaction-currency", "transaction-amount", "language", "bday", "bday-day", "bday-month",
        "bday-year", "sex", "url", "photo"};
    static const std::initializer_list<std::string_view> contactFields = {
        "tel", "tel-country-code", "tel-national", "tel-area-code", "tel-local", "tel-local-prefix",
        "tel-local-suffix", "tel-extension", "email", "impp"};
    if (i < w.size() && wordAmong(w[i], fields))
        ++i;
    else {
        // Home, work and the like may stand before a contact field alone. "home tel" is accepted,
        // while "home name" steps over "home" and then reports "name".
        if (i < w.size() && wordAmong(w[i], {"home", "work", "mobile", "fax", "pager"}))
            ++i;
        if (i < w.size() && wordAmong(w[i], contactFields))
            ++i;
        else {
            reason = i < w.size() ? u"\"" + std::u16string(w[i]) + u"\" is not an autofill field name"
                                  : u"an autofill field name is expected";
            return false;
        }
    }
    if (i < w.size() && equalsIgnoreCase(w[i], "webauthn"))
        ++i;
    if (i < w.size()) {
        reason = u"\"" + std::u16string(w[i]) + u"\" does not belong here";
        return false;
    }
    return true;
}

} // namespace

// The one entry point for the named rules: it picks the parser for rule and returns whether value
// fits. reason is meant for a false result, and some parsers can leave it empty even then.
// attribute matters just for "#bool", which allows the attribute's own name as the value.
bool microsyntaxFits(std::string_view rule, std::u16string_view attribute, std::u16string_view value,
                     std::u16string &reason)
{
    bool negative = false, zero = false;
    if (rule == "#sint") {
        if (isInteger(value, true))
            return true;
        reason = u"a whole number is expected";
        return false;
    }
    if (rule == "#bool") {
        if (value.empty() || equalsIgnoreCase(value, toUtf8(asciiLower(attribute))))
            return true;
        reason = u"a boolean attribute is on when present: write it alone (or with its own name as its value)";
        return false;
    }
    if (rule == "#float" || rule == "#nnfloat") {
        if (!isFloat(value, negative, zero)) {
            reason = u"a number is expected";
            return false;
        }
        if (rule == "#nnfloat" && negative) {
            reason = u"the number may not be negative";
            return false;
        }
        return true;
    }
    if (rule == "#step") {
        if (equalsIgnoreCase(value, "any"))
            return true;
        // Both flags are needed: negative is cleared for "-0", so zero has to refuse it.
        if (!isFloat(value, negative, zero) || negative || zero) {
            reason = u"\"any\" or a number greater than zero is expected";
            return false;
        }
        return true;
    }
    if (rule == "#datetime")
        return isTimeValue(value, reason);
    if (rule == "#dateortime") {
        std::u16string ignored;
        // The reason kept is that of the longer form. If it is empty, as when text follows a
        // complete date and time, the general message below is used.
        if (isDate(value, ignored) || isGlobalDateTime(value, reason))
            return true;
        if (reason.empty())
            reason = u"a date, or a date and a time with a time-zone offset, is expected";
        return false;
    }
    if (rule == "#date")
        return isDate(value, reason);
    if (rule == "#month")
        return isMonth(value, reason);
    if (rule == "#week")
        return isWeek(value, reason);
    if (rule == "#time")
        return isTime(value, reason);
    if (rule == "#localdatetime")
        return isLocalDateTime(value, reason);
    if (rule == "#color") {
        // The size is tested first, so value[0] and begin() + 1 are within the text. The short
        // form "#fff" has four characters and is refused.
        if (value.size() == 7 && value[0] == u'#' && std::all_of(value.begin() + 1, value.end(), isHexDigit))
            return true;
        reason = u"a colour is written #rrggbb";
        return false;
    }
    // An empty value is allowed here and says that the language is unknown; "#langtag" below
    // requires a tag.
    if (rule == "#lang")
        return value.empty() || isLanguageTag(value, reason);
    if (rule == "#langtag") {
        if (!value.empty())
            return isLanguageTag(value, reason);
        reason = u"a language tag is expected";
        return false;
    }
    if (rule == "#mime")
        return isMimeType(trimmed(value), reason);
    if (rule == "#mimes") {
        for (View item : split(value, u',')) {
            item = trimmed(item);
            // A file extension needs at least one character after the dot. A lone "." goes on to
            // the MIME check and is refused there.
            if (item.starts_with(u".") && item.size() > 1)
                continue;
            if (equalsIgnoreCase(item, "audio/*") || equalsIgnoreCase(item, "video/*") || equalsIgnoreCase(item, "image/*"))
                continue;
            if (!isMimeType(item, reason, false)) {
                // Replaces the reason given by isMimeType, because an extension would have been
                // acceptable here too.
                reason = u"\"" + std::u16string(item) + u"\" is neither a MIME type nor a file extension (as \".png\")";
                return false;
            }
        }
        return true;
    }
    if (rule == "#srcset") {
        bool widths = false;
        return isSrcset(value, reason, widths);
    }
    if (rule == "#sizes")
        return isSourceSizes(value, reason);
    if (rule == "#media")
        return isMediaQueryList(value, reason);
    if (rule == "#hashname") {
        if (value.size() > 1 && value[0] == u'#')
            return true;
        reason = u"\"#\" and the name of a <map> are expected";
        return false;
    }
    if (rule == "#accesskey") {
        std::set<std::u16string> seen;
        for (View key : words(value)) {
            // A character beyond U+FFFF takes two UTF-16 units, of which the first lies between
            // 0xD800 and 0xDBFF. Such a pair still counts as one key.
            const bool single = key.size() == 1 || (key.size() == 2 && key[0] >= 0xD800 && key[0] < 0xDC00);
            if (!single) {
                reason = u"each key is one character, and keys are separated by spaces";
                return false;
            }
            if (!seen.insert(std::u16string(key)).second) {
                reason = u"a key is given twice";
                return false;
            }
        }
        if (seen.empty()) {
            reason = u"a key is expected";
            return false;
        }
        return true;
    }
    if (rule == "#url")
        return isUrl(value, reason);
    if (rule == "#urls") {
        // Stops at the first URL with a fault, whose reason is passed on. A value without words
        // passes.
        for (View url : words(value))
            if (!isUrl(url, reason))
                return false;
        return true;
    }
    if (rule == "#sandbox") {
        for (View token : words(value))
            if (!wordAmong(token, {"allow-downloads", "allow-forms", "allow-modals", "allow-orientation-lock",
                                   "allow-pointer-lock", "allow-popups", "allow-popups-to-escape-sandbox",
                                   "allow-presentation", "allow-same-origin", "allow-scripts",
                                   "allow-storage-access-by-user-activation", "allow-top-navigation",
                                   "allow-top-navigation-by-user-activation",
                                   "allow-top-navigation-to-custom-protocols"})) {
                reason = u"\"" + std::u16string(token) + u"\" is not a sandbox keyword";
                return false;
            }
        return true;
    }
    if (rule == "#autofill")
        return value.empty() || isAutofill(value, reason);
    if (rule == "#target") {
        // Names that begin with an underscore are reserved, so just the four keywords may have
        // one. An empty value passes and is tested before value[0] is read.
        if (value.empty() || value[0] != u'_' || equalsIgnoreCase(value, "_blank") || equalsIgnoreCase(value, "_self") ||
            equalsIgnoreCase(value, "_parent") || equalsIgnoreCase(value, "_top"))
            return true;
        reason = u"a name may not start with \"_\" unless it is \"_blank\", \"_self\", \"_parent\" or \"_top\"";
        return false;
    }
    // A rule name that none of the tests above knows accepts the value, so a misspelt rule
    // switches the check off without a message.
    return true;
}

bool isFloatingPointNumber(std::u16string_view value)
{
    bool negative = false, zero = false;
    return isFloat(value, negative, zero);
}

// Gives the name of a rule for microsyntaxFits. type is trimmed and lowered first, so " Number "
// counts as number. For colours the rule holds for the value attribute alone, while the other
// types have the same rule whichever attribute is asked about.
std::string_view inputValueRule(std::u16string_view type, std::string_view attribute)
{
    const std::u16string t = asciiLower(trimmed(type));
    if (t == u"number" || t == u"range")
        return "#float";
    if (t == u"date")
        return "#date";
    if (t == u"month")
        return "#month";
    if (t == u"week")
        return "#week";
    if (t == u"time")
        return "#time";
    if (t == u"datetime-local")
        return "#localdatetime";
    if (t == u"color" && attribute == "value")
        return "#color";
    return "";
}

bool srcsetHasWidths(std::u16string_view value)
{
    std::u16string reason;
    bool widths = false;
    // The result is ignored on purpose: widths is set as soon as a width has been read, so a list
    // with a later fault still answers true.
    isSrcset(value, reason, widths);
    return widths;
}

std::u16string refreshFault(std::u16string_view content)
{
    // A number of seconds, then optionally ";" or ",", white space, "url="
    // and the URL.
    size_t p = 0;
    while (p < content.size() && isSpace(content[p]))
        ++p;
    // digitsAt takes digits alone, so a sign is refused here, and the fraction in "5.5" is refused
    // by the check on the separator.
    if (digitsAt(content, p) < 0)
        return u"a whole number of seconds is expected first (as \"5; url=page.html\")";
    if (p == content.size())
        return u"";
    if (content[p] != u';' && content[p] != u',')
        return u"the seconds are followed by \";\", a space and the URL (as \"5; url=page.html\")";
    ++p;
    // White space after the separator is required, so "5;url=a.html" is reported while "5;
    // url=a.html" passes.
    if (p == content.size() || !isSpace(content[p]))
        return u"\";\" is followed by a space and the URL (as \"5; url=page.html\")";
    while (p < content.size() && isSpace(content[p]))
        ++p;
    View rest = content.substr(p);
    if (!startsWithIgnoreCase(rest, "url="))
        return u"the URL is given as \"url=\" and the URL";
    rest = rest.substr(4);
    // Removes one matching pair of quotes around the URL. The size test keeps a lone quote from
    // being taken as both ends of a pair.
    if (rest.size() >= 2 && (rest.front() == u'\'' || rest.front() == u'"') && rest.back() == rest.front())
        rest = rest.substr(1, rest.size() - 2);
    if (rest.empty())
        return u"the URL after \"url=\" is missing";
    std::u16string reason;
    if (!isUrl(rest, reason))
        return reason;
    return u"";
}

} // namespace zntengine
