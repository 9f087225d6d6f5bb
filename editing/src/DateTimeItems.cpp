/*
 * Turns a moment into the date and time texts of the insert menu and into the captions that
 * preview them. A table gives each item its row; dateTimeText picks the text for the row's item,
 * and dateTimePreviewCaption puts that text in quotes before the row's suffix. The moment is
 * passed in as a SystemTime, so captions and inserted text agree when the caller uses the same one
 * for both. currentSystemTime supplies it from the local clock.
 */
#include "editing/DateTimeItems.h"

#include <QDateTime>

namespace vandrel::editing {

namespace {

// In these pictures the text between single quotes is literal, so the slashes, commas and colons
// come out as written.
constexpr const char16_t *kMonthDayYear = u"M'/'d'/'yyyy";
constexpr const char16_t *kFullNames = u"dddd',' MMMM d',' yyyy";
constexpr const char16_t *kClock = u"h':'mm':'ss tt";

// The suffix carries its own "&" mnemonic and a tab before the label. A null suffix leaves the
// caption as the quoted preview alone, as in the last row.
constexpr DateTimeItemRow kRows[] = {
    {DateTimeItem::DateOnly, "TagsDateTimeDate", u"Date Only", u" \t(&Date Only)", nullptr,
     "Insert today's date in the date format of the template tool."},
    {DateTimeItem::TimeOnly, "TagsDateTimeTime", u"Time Only", u" \t(&Time Only)", nullptr,
     "Insert the time in the time format of the template tool."},
    {DateTimeItem::DateThenTime, "TagsDateTimeDateTime", u"Date then Time", u" \t(D&ate then Time)", "Shift+Ctrl+D",
     "Insert the date and then the time in the formats of the template tool."},
    {DateTimeItem::TimeThenDate, "TagsDateTimeTimeDate", u"Time then Date", u" \t(Ti&me then Date)", "Shift+Ctrl+T",
     "Insert the time and then the date in the formats of the template tool."},
    {DateTimeItem::MonthDayYear, "TagsDateTimeDate2", u"Month/Day/Year", u" \t(Month/Day/Year)", nullptr,
     "Insert today's date as month/day/year."},
    {DateTimeItem::DateWithFullNames, "TagsDateTimeDate3", u"Date with Full Names", u" \t(Date with Full Names)",
     nullptr, "Insert today's date with the names of the day and the month."},
    {DateTimeItem::MonthDayYearTime, "TagsDateTimeDateTime2", u"Month/Day/Year Time", u" \t(Month/Day/Year Time)",
     nullptr, "Insert today's date as month/day/year and the time with seconds."},
    {DateTimeItem::FullNamesTime, "TagsDateTimeDateTime3", u"Date (full names) Time", nullptr, nullptr,
     "Insert today's date with the names of the day and the month, and the time with seconds."},
};

std::u16string date(const char16_t *picture, const SystemTime &time)
{
    StrStoreW out;
    formatDate(out, picture, &time);
    return std::u16string(out.view());
}

std::u16string clock(const char16_t *picture, const SystemTime &time)
{
    StrStoreW out;
    formatTime(out, picture, &time);
    return std::u16string(out.view());
}

// An unset picture is passed on as null, not as an empty string. The pointer belongs to the
// caller's string and must not outlive it.
const char16_t *orDefault(const std::u16string &picture) { return picture.empty() ? nullptr : picture.c_str(); }

} // namespace

// The span points at a constant table with static lifetime, so callers may keep it.
std::span<const DateTimeItemRow> dateTimeItemRows() { return kRows; }

std::u16string dateTimeText(DateTimeItem item, const DateTimePictures &pictures, const SystemTime &time)
{
    // Both configured texts are made first because four of the items share them; the fixed-picture
    // items ignore them.
    const std::u16string configuredDate = date(orDefault(pictures.date), time);
    const std::u16string configuredTime = clock(orDefault(pictures.time), time);
    switch (item) {
    case DateTimeItem::DateOnly: return configuredDate;
    case DateTimeItem::TimeOnly: return configuredTime;
    case DateTimeItem::DateThenTime: return configuredDate + u" " + configuredTime;
    case DateTimeItem::TimeThenDate: return configuredTime + u" " + configuredDate;
    case DateTimeItem::MonthDayYear: return date(kMonthDayYear, time);
    case DateTimeItem::DateWithFullNames: return date(kFullNames, time);
    case DateTimeItem::MonthDayYearTime: return date(kMonthDayYear, time) + u" " + clock(kClock, time);
    case DateTimeItem::FullNamesTime: return date(kFullNames, time) + u" " + clock(kClock, time);
    }
    // Reached only by a value outside the enumeration, since each item returns from its own case.
    return {};
}

std::u16string dateTimePreviewCaption(const DateTimeItemRow &row, const DateTimePictures &pictures,
                                      const SystemTime &time)
{
    std::u16string out = u"\"";
    for (char16_t c : dateTimeText(row.item, pictures, time)) {
        out.push_back(c);
        // A configured picture may put "&" in the text; doubled, it shows as a character and is
        // not taken for a mnemonic. The suffix is appended without doubling so that its mnemonic
        // still works.
        if (c == u'&')
            out.push_back(u'&');
    }
    out.push_back(u'"');
    if (row.previewSuffix)
        out.append(row.previewSuffix);
    return out;
}

SystemTime currentSystemTime()
{
    // The clock is read once, so that date and time belong to the same instant even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    SystemTime t;
    t.year = uint16_t(now.date().year());
    t.month = uint16_t(now.date().month());
    t.day = uint16_t(now.date().day());
    // Qt counts Monday 1 to Sunday 7, while SystemTime wants Sunday as 0: 7 % 7 gives 0 and the
    // other days keep their number.
    t.dayOfWeek = uint16_t(now.date().dayOfWeek() % 7);
    t.hour = uint16_t(now.time().hour());
    t.minute = uint16_t(now.time().minute());
    t.second = uint16_t(now.time().second());
    t.milliseconds = uint16_t(now.time().msec());
    return t;
}

} // namespace vandrel::editing
