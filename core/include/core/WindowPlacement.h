// The arithmetic of window placement, free of any widget: the stored integer
// list of a secondary window ("1,<count>,left,top,width,height,maximised,ppi,"
// kept in a StrStoreExW), the rescale when the screen density
// changed, the clamp to the desktop and the default size of large windows.
// The widget side lives in core/ui/FormPlacement.h.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class StrStoreExW;

namespace vandrel::placement {

// Positions in the stored list.
enum Slot { Left = 0, Top = 1, Width = 2, Height = 3, Maximised = 4, Ppi = 5 };

// The values of a stored placement text (StrStoreExW's integer-list form);
// a text in any other form gives no values.
std::vector<int> valuesOfText(const StrStoreExW &text);
// Writes the values back in that form.
void setText(StrStoreExW &text, const std::vector<int> &values);

// The density ratio for restoring a maximised window's normal rectangle: 1
// unless the list holds a stored density above 0 that differs from the
// current one; then current / stored.
double densityRatio(const std::vector<int> &values, int currentPpi);

// The normal rectangle of a maximised window, scaled: each of left, top,
// left + width and top + height times ratio, truncated toward zero.
QRect scaledNormalRect(const std::vector<int> &values, double ratio);

// What restoring a list does to a window.
struct RestorePlan {
    bool ok = false;           // false: fewer than four values, nothing done
    bool setBounds = false;    // width and height above 0
    QRect bounds;              // left, top, width, height as stored (no scaling)
    bool maximise = false;     // value 4 has bit 0 set
    QRect normalRect;          // the scaled normal rectangle when maximised
};
RestorePlan planRestore(const std::vector<int> &values, int currentPpi);

// The window's state when its placement is saved.
enum class WindowShow { Normal, Maximised, Minimised };

// The list after saving: the existing values are kept where nothing is
// rewritten (the list grows to six values). Normal: left and top (unless
// keepPosition) and width and height from geometry. Maximised: values 0-3
// from the normal rectangle. Minimised: values 0-3 stay. Value 4 is 1 when
// maximised, value 5 the current density.
std::vector<int> savedValues(std::vector<int> existing, WindowShow show, const QRect &geometry,
                             const QRect &normalRect, int currentPpi, bool keepPosition);

// Moves a window back onto the desktop (all monitors; right and bottom are
// exclusive, as left + width). A top above the desktop goes to its top; a top
// within 50 pixels of its bottom, or below, makes the window end at the
// bottom. Left the same way. Returns true when left or top changed.
bool clampToDesktop(int &left, int &top, int width, int height, const QRect &desktop);

// 750 x 442 on a desktop narrower than 1280 or lower than 1050 pixels,
// otherwise 850 x 650.
QSize defaultWindowSize(const QSize &desktop);

// Pixels at 96 ppi become pixels x (ppi / 96), truncated toward zero.
int scaleForDpi(int pixels, int ppi);

// The screen density the program works with. Qt already scales geometry by
// the device pixel ratio and reports the logical density that remains
// (96 under QT_SCALE_FACTOR or a rounded-up font DPI); the program scales by
// that remainder only, so no density is applied twice.
int programPpi(double logicalDpi);

} // namespace vandrel::placement
