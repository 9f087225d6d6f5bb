// User-interface state: main window bounds, splitter positions, the option
// flag words, the hint flags, the inserter visibility word, the history
// lists, the file-dialog filters, the last folders and the placements of the
// secondary windows. One instance, owned by the program object as `iface`.
#pragma once

#include "foundation/StrStoreExW.h"
#include "foundation/StrStoreW.h"
#include "foundation/StringArrayStoreW.h"

#include <cstdint>

class QVRegistryExW;
class volatileclass;

class interfaceclass {
public:
    int MainFormLeft = 10;
    int MainFormTop = 10;
    int MainFormHeight = 580;
    int MainFormWidth = 780;
    int HorzSplit1Position = 150;
    float editorSplitRatio = 0.5f;
    uint32_t Flags40 = 0x2dc2018f;
    uint32_t Flags2V45 = 0x3ab70000;
    uint32_t Flags3 = 0x3fffcbf1;
    uint32_t Flags4 = 0x3fffff00;
    uint32_t Flags5 = 0x7fffff00;
    uint32_t TextInserterFlags = 0xffd;
    int DragDropWindowTop = 20;
    int DragDropWindowLeft = 20;
    StringArrayStoreW recentFiles{15};
    StringArrayStoreW webAddresses{30};
    StringArrayStoreW userAgents{30};
    StringArrayStoreW acceptLanguages{30};
    StringArrayStoreW userNames{20};
    StringArrayStoreW passwords{20}; // kept in memory only; secrets go to the Secret Service
    StringArrayStoreW postData{30};
    StringArrayStoreW recentFolders{15};
    int defaultFilterIndex = 1;
    StrStoreW fileFilter;
    StringArrayStoreW fileFilters{20};
    StrStoreW LastOpenFileFolder;
    StrStoreW LastSaveFileFolder;
    StrStoreW ResultsWindowFontName;
    uint32_t TipFlags = 0x3fffffff;
    int TipCurrentIndex = -1;
    int QuickUpdateCheckLastDate = 0;
    int QuickUpdateCheckDays = 7;
    StrStoreW lastNotice;
    // Placement lists of the secondary windows ("1,<count>,...").
    StrStoreExW OpenFromWebProgressFormPosition;
    StrStoreExW OpenFromWebFormPosition; // this session only, not stored
    StrStoreExW PrintPreviewFormPosition;
    StrStoreExW EditorOptionsFormPosition;
    StrStoreExW EditorSearchDlgOptions;
    // The tips window's placement, kept here for the settings.
    StrStoreExW TipFormPosition;
    uint32_t EditorMaxLineLengthToParse = 2000;
    uint32_t EditorPreciseScrollbarsMaxSize = 200000;

    // Sets the defaults, places the main window by the screen, and merges,
    // saves and offers the file-dialog filters. A failed save of the filter
    // list asks the run-time state to quit.
    interfaceclass(QVRegistryExW *registry, volatileclass *vol);
    interfaceclass(const interfaceclass &) = delete;
    interfaceclass &operator=(const interfaceclass &) = delete;
};

// The key of the file-dialog filter list.
inline constexpr char16_t kFileFiltersKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Shell\\FileFilters";

// Main window bounds for a screen and its work area (left, top, width,
// height): 20 pixels inside the work area where the screen is wider than 1023
// (and higher than 767) pixels, else 10, 10, 780 x 580.
void mainBoundsForScreen(int screenWidth, int screenHeight, int workWidth, int workHeight, int &left, int &top,
                         int &width, int &height);

// Adds the built-in filters to the list, each at the front.
void mergeBuiltInFilters(StringArrayStoreW &filters);
// The dialog filter text ("desc|patterns|desc|patterns") and the 1-based
// position of the last offered filter whose text holds "Web Files".
void buildFileFilter(const StringArrayStoreW &filters, StrStoreW &filter, int &defaultIndex);
