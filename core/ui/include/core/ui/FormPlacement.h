// Placement of the program's windows on the screen: restoring and saving a
// stored placement list, keeping windows on the desktop, the default size of
// large windows, the screen density and file-dialog preparation. The
// arithmetic is in core/WindowPlacement.h.
//
// Positions are the window frame's top-left corner (QWidget::pos) and sizes
// the client size, in Qt's device-independent pixels; Qt applies the device
// pixel ratio itself, so the program never scales by it again.
#pragma once

#include <QRect>

#include <optional>
#include <vector>

class QFileDialog;
class StrStoreExW;
class QString;
class QToolBar;
class QWidget;

namespace vandrel {

// The desktop of all monitors.
QRect desktopRect();

// False when the list holds fewer than four values (nothing is changed).
bool restoreFormPlacement(const std::vector<int> &values, QWidget *form);
// Updates the list from the form; flag 1 keeps the stored left and top.
// False for a null form.
bool saveFormPlacement(std::vector<int> &values, QWidget *form, int flags);

// The same on a stored placement text ("1,<count>,left,top,width,height,
// maximised,ppi,"); a text that is not a list counts as an empty list.
bool restoreFormPlacement(const StrStoreExW &text, QWidget *form);
bool saveFormPlacement(StrStoreExW &text, QWidget *form, int flags);

bool keepFormOnDesktop(QWidget *form);
void setFormBoundsOnDesktop(QWidget *form, std::optional<int> left, std::optional<int> top,
                            std::optional<int> width, std::optional<int> height);
void getDefaultWindowSize(int &width, int &height);

int getScreenPpi();
bool isNonStandardPpi();
bool isHighDpi();
int scaleForDpi(int pixels);
void adjustToolbarMargins(QToolBar *toolbar);

// Shows the form without taking the activation from the window that has it.
void showWithoutActivating(QWidget *form);

// The file name of path becomes the dialog's selected file and the folder
// before it the dialog's folder; an empty path empties both.
void prepareFileDialog(QFileDialog *dialog, const QString &path);

} // namespace vandrel
