/*
 * Moves forms between the screen and a stored list of integers, and answers the size and density
 * questions that go with it. The window and screen state is read here and handed to the placement
 * functions, which do the arithmetic; the results are then applied to the form. Restoring goes
 * through the same clamping as an explicit request for bounds. The density is asked anew from the
 * primary screen on each call, so nothing is cached and no state is shared between the functions.
 * The forms, toolbars and dialogs stay the property of the caller.
 */
#include "core/ui/FormPlacement.h"

#include "core/WindowPlacement.h"
#include "foundation/StrStoreExW.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace vandrel {

// The virtual geometry joins all monitors into one rectangle, so it need not start at 0,0: a
// monitor to the left of the primary one gives a negative x. Without a screen, 800 by 600 stands
// in, so callers still have a rectangle to clamp against.
QRect desktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 800, 600);
}

bool restoreFormPlacement(const std::vector<int> &values, QWidget *form)
{
    if (!form)
        return false;
    // The plan is complete before the form is touched, so a list that is refused leaves the window
    // exactly as it was.
    const placement::RestorePlan plan = placement::planRestore(values, getScreenPpi());
    if (!plan.ok)
        return false;
    if (plan.setBounds)
        setFormBoundsOnDesktop(form, plan.bounds.x(), plan.bounds.y(), plan.bounds.width(), plan.bounds.height());
    // The normal rectangle is set before the maximised state is added, because it is the geometry
    // the window goes back to when the user un-maximises it. The other state bits are kept.
    if (plan.maximise) {
        form->setGeometry(plan.normalRect);
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    }
    return true;
}

bool saveFormPlacement(std::vector<int> &values, QWidget *form, int flags)
{
    if (!form)
        return false;
    // Minimised is tested first, so a window that carries both state bits is saved as minimised.
    placement::WindowShow show = placement::WindowShow::Normal;
    if (form->windowState() & Qt::WindowMinimized)
        show = placement::WindowShow::Minimised;
    else if (form->windowState() & Qt::WindowMaximized)
        show = placement::WindowShow::Maximised;
    // The old list is moved in and the new one comes back, so values the plan keeps, such as left
    // and top with flag 1, come from the caller's own list. Both the current and the normal
    // rectangle are passed, since they differ while the window is maximised.
    values = placement::savedValues(std::move(values), show, QRect(form->pos(), form->size()),
                                    form->normalGeometry(), getScreenPpi(), flags & 1);
    return true;
}

bool restoreFormPlacement(const StrStoreExW &text, QWidget *form)
{
    return restoreFormPlacement(placement::valuesOfText(text), form);
}

bool saveFormPlacement(StrStoreExW &text, QWidget *form, int flags)
{
    // Tested here as well as in the list version, so that with a null form the stored text is not
    // rewritten.
    if (!form)
        return false;
    std::vector<int> values = placement::valuesOfText(text);
    saveFormPlacement(values, form, flags);
    placement::setText(text, values);
    return true;
}

// True only when the form had to be moved; false covers both a null form and one whose position
// needed no change.
bool keepFormOnDesktop(QWidget *form)
{
    if (!form)
        return false;
    int left = form->x(), top = form->y();
    if (!placement::clampToDesktop(left, top, form->width(), form->height(), desktopRect()))
        return false;
    form->move(left, top);
    return true;
}

// A value that is not given is taken from the form as it stands. Clamping can change only the
// position: a window larger than the desktop keeps its requested size.
void setFormBoundsOnDesktop(QWidget *form, std::optional<int> left, std::optional<int> top,
                            std::optional<int> width, std::optional<int> height)
{
    if (!form)
        return;
    int l = left.value_or(form->x());
    int t = top.value_or(form->y());
    const int w = width.value_or(form->width());
    const int h = height.value_or(form->height());
    placement::clampToDesktop(l, t, w, h, desktopRect());
    form->resize(w, h);
    form->move(l, t);
}

void getDefaultWindowSize(int &width, int &height)
{
    const QSize size = placement::defaultWindowSize(desktopRect().size());
    width = size.width();
    height = size.height();
}

// Only the primary screen is asked, so a window on another monitor is measured with the same
// density. Without a screen the calculation starts from 96.
int getScreenPpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return placement::programPpi(screen ? screen->logicalDotsPerInch() : 96.0);
}

bool isNonStandardPpi()
{
    return getScreenPpi() != 96;
}

// 168 is the first value that counts as high, which is 1.75 times the standard 96.
bool isHighDpi()
{
    return getScreenPpi() > 167;
}

int scaleForDpi(int pixels)
{
    return placement::scaleForDpi(pixels, getScreenPpi());
}

void adjustToolbarMargins(QToolBar *toolbar)
{
    if (!toolbar || getScreenPpi() == 96)
        return;
    const bool vertical = toolbar->orientation() == Qt::Vertical;
    for (QAction *action : toolbar->actions()) {
        auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
        if (!button)
            continue;
        // Vertical bars get a small margin for every button. In horizontal bars, buttons that show
        // only an icon get a wider one, and buttons with text get the widest, but only from 168
        // ppi on; between 97 and 167 they get none. Top and bottom stay 0.
        int margin = 0;
        if (vertical)
            margin = scaleForDpi(2);
        else if (action->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            margin = scaleForDpi(5);
        else
            margin = isHighDpi() ? scaleForDpi(9) : 0;
        button->setContentsMargins(margin, 0, margin, 0);
    }
}

void showWithoutActivating(QWidget *form)
{
    if (!form)
        return;
    // The attribute is put back after the show, so a later plain show() of the same form activates
    // it or not as before.
    const bool had = form->testAttribute(Qt::WA_ShowWithoutActivating);
    form->setAttribute(Qt::WA_ShowWithoutActivating, true);
    form->show();
    form->setAttribute(Qt::WA_ShowWithoutActivating, had);
}

void prepareFileDialog(QFileDialog *dialog, const QString &path)
{
    if (!dialog)
        return;
    if (path.isEmpty()) {
        dialog->selectFile(QString());
        dialog->setDirectory(QString());
        return;
    }
    // "/home/a/b.txt" has its last slash at 7, giving folder "/home/a" and name "b.txt". For
    // "/b.txt" the slash is at 0 and the part before it would be empty, so the root is named
    // outright. A bare "b.txt" leaves the dialog's folder alone.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    if (slash > 0)
        dialog->setDirectory(path.left(slash));
    else if (slash == 0)
        dialog->setDirectory(QStringLiteral("/"));
    // Selected after the folder is set, because the name is relative and belongs to that folder.
    dialog->selectFile(name);
}

} // namespace vandrel
