// The time and date items at a fixed clock. The program runs once per
// locale (LC_ALL set by CTest); the names and the long date follow it.
#include "editing/DateTimeItems.h"

#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

using namespace vandrel::editing;

namespace {

std::string utf8(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString(); }

SystemTime fixedClock()
{
    SystemTime t; // Tuesday, 5 March 2024, 14:07:09
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.dayOfWeek = 2;
    t.hour = 14;
    t.minute = 7;
    t.second = 9;
    return t;
}

struct LocaleNames {
    const char *locale;
    const char *fullNames;   // "dddd',' MMMM d',' yyyy"
    const char *defaultDate; // the long date of the locale
};

const LocaleNames kLocales[] = {
    {"en_US", "Tuesday, March 5, 2024", "Tuesday, March 5, 2024"},
    {"de_DE", "Dienstag, M\u00e4rz 5, 2024", "Dienstag, 5. M\u00e4rz 2024"},
};

const LocaleNames &current()
{
    const std::string name = QLocale::system().name().toStdString();
    for (const LocaleNames &l : kLocales)
        if (name == l.locale)
            return l;
    ADD_FAILURE() << "run this test with LC_ALL=en_US.UTF-8 or de_DE.UTF-8, not " << name;
    return kLocales[0];
}

TEST(DateTimeItems, TextsAtAFixedClock)
{
    const LocaleNames &names = current();
    const std::string pm = QLocale::system().pmText().toStdString();
    const DateTimePictures configured{u"yyyy'-'MM'-'dd", u"HH':'mm"};
    struct Case {
        DateTimeItem item;
        std::string text;
    } cases[] = {
        {DateTimeItem::DateOnly, "2024-03-05"},
        {DateTimeItem::TimeOnly, "14:07"},
        {DateTimeItem::DateThenTime, "2024-03-05 14:07"},
        {DateTimeItem::TimeThenDate, "14:07 2024-03-05"},
        {DateTimeItem::MonthDayYear, "3/5/2024"},
        {DateTimeItem::DateWithFullNames, names.fullNames},
        {DateTimeItem::MonthDayYearTime, "3/5/2024 2:07:09 " + pm},
        {DateTimeItem::FullNamesTime, std::string(names.fullNames) + " 2:07:09 " + pm},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.item));
        EXPECT_EQ(utf8(dateTimeText(c.item, configured, fixedClock())), c.text);
    }
    // No engine picture: the locale's long date.
    EXPECT_EQ(utf8(dateTimeText(DateTimeItem::DateOnly, {}, fixedClock())), names.defaultDate);
}

TEST(DateTimeItems, PreviewCaptions)
{
    const DateTimePictures pictures{u"d 'R&D' yyyy", u"HH':'mm"};
    std::vector<std::string> captions;
    for (const DateTimeItemRow &row : dateTimeItemRows())
        captions.push_back(utf8(dateTimePreviewCaption(row, pictures, fixedClock())));
    ASSERT_EQ(captions.size(), 8u);
    EXPECT_EQ(captions[0], "\"5 R&&D 2024\" \t(&Date Only)");
    EXPECT_EQ(captions[1], "\"14:07\" \t(&Time Only)");
    EXPECT_EQ(captions[3], "\"14:07 5 R&&D 2024\" \t(Ti&me then Date)");
    EXPECT_EQ(captions[4], "\"3/5/2024\" \t(Month/Day/Year)");
    // The last item shows only its preview.
    EXPECT_EQ(captions[7].find('\t'), std::string::npos);
    EXPECT_EQ(captions[7].front(), '"');
    EXPECT_EQ(captions[7].back(), '"');

    // A minute later the previews change.
    SystemTime later = fixedClock();
    later.minute = 8;
    EXPECT_EQ(utf8(dateTimePreviewCaption(dateTimeItemRows()[1], pictures, later)), "\"14:08\" \t(&Time Only)");
}

} // namespace
