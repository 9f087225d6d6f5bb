// The items of the Tags menu's "Insert Time/Date" submenu: what each
// inserts at a given moment and the preview caption it shows.
#pragma once

#include "foundation/TextOperations.h"

#include <array>
#include <span>
#include <string>

namespace vandrel::editing {

// The two pictures the engine's configuration gives (empty: the system's
// long date or default time).
struct DateTimePictures {
    std::u16string date; // engine string 7014
    std::u16string time; // engine string 7013
};

enum class DateTimeItem {
    DateOnly,
    TimeOnly,
    DateThenTime,
    TimeThenDate,
    MonthDayYear,
    DateWithFullNames,
    MonthDayYearTime,
    FullNamesTime,
};

struct DateTimeItemRow {
    DateTimeItem item;
    const char *objectName;       // the menu item's name
    const char16_t *caption;      // caption before the first preview
    const char16_t *previewSuffix; // after the quoted preview; null: none
    const char *shortcut;         // or null
    const char *hint;             // shown on the status line
};

// The eight inserting items in menu order ("Customize..." sits between the
// fourth and the fifth).
std::span<const DateTimeItemRow> dateTimeItemRows();

// The text an item inserts at time.
std::u16string dateTimeText(DateTimeItem item, const DateTimePictures &pictures, const SystemTime &time);
// The caption shown while the submenu is open: the preview in double quotes
// and the item's name (with "&" of the preview doubled).
std::u16string dateTimePreviewCaption(const DateTimeItemRow &row, const DateTimePictures &pictures,
                                      const SystemTime &time);

// The current local time.
SystemTime currentSystemTime();

} // namespace vandrel::editing
