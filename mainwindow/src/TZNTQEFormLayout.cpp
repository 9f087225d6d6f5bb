// Where the toolbars and the docked message window sit, kept across runs as
// two values under the interface settings' key. Which toolbars show is kept
// by their own options (View > Toolbars, the inserters), so a restored
// layout moves toolbars but never shows or hides one.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/ResultsWindow.h"

#include "core/Settings.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"

#include <QByteArray>
#include <QDockWidget>
#include <QToolBar>

#include <vector>

namespace {

constexpr char16_t kToolbarLayoutValue[] = u"ToolbarLayout";
constexpr char16_t kMessageDockLayoutValue[] = u"MessageWindowLayout";
constexpr int kLayoutVersion = 1;

// Whether each toolbar and dock of a window is hidden, to be put back after
// a restore.
class Visibility {
public:
    explicit Visibility(QMainWindow *window)
    {
        for (QToolBar *bar : window->findChildren<QToolBar *>())
            if (bar->parentWidget() == window)
                widgets_.push_back({bar, bar->isHidden()});
        for (QDockWidget *dock : window->findChildren<QDockWidget *>())
            if (dock->parentWidget() == window)
                widgets_.push_back({dock, dock->isHidden()});
    }
    void restore() const
    {
        for (const auto &[widget, hidden] : widgets_)
            if (widget->isHidden() != hidden)
                widget->setHidden(hidden);
    }

private:
    std::vector<std::pair<QWidget *, bool>> widgets_;
};

QByteArray readLayout(QVRegistryExW *registry, const char16_t *name)
{
    StrStoreW text;
    if (registry->valueExists(name))
        registry->readString(name, text, 0);
    return QByteArray::fromBase64(text.toQString().toLatin1());
}

void restoreLayout(QMainWindow *window, const QByteArray &state)
{
    if (!window || state.isEmpty())
        return;
    const Visibility visibility(window);
    // A damaged or foreign value is refused whole by the window.
    window->restoreState(state, kLayoutVersion);
    visibility.restore();
}

// The user's own settings, without the shared defaults; null without a
// registry.
QVRegistryExW *userRegistry()
{
    QVRegistryExW *registry = prgptr && prgptr->globalConfig.registry ? prgptr->globalConfig.registry : nullptr;
    if (registry) {
        registry->reset(false);
        registry->registry->setRootKey(HKEY_CURRENT_USER);
    }
    return registry;
}

} // namespace

void TZNTQEForm::LoadToolbarLayout(int flags)
{
    QVRegistryExW *registry = userRegistry();
    if (!registry)
        return;
    // The toolbars are unlocked while they move.
    UpdateInterface(0x8400000);
    QByteArray main;
    QByteArray messages;
    // Nothing stored yet: the key is not made by reading.
    if (registry->keyExists(vandrel::settings::kInterfaceKey) &&
        registry->openKey(vandrel::settings::kInterfaceKey, false)) {
        main = readLayout(registry, kToolbarLayoutValue);
        messages = readLayout(registry, kMessageDockLayoutValue);
    }
    registry->close();
    restoreLayout(this, main);
    resultsLayout_ = messages;
    if (ResultsPageControl)
        restoreResultsLayout();
    if (!(flags & 0x1))
        UpdateInterface(0x400000);
}

void TZNTQEForm::restoreResultsLayout()
{
    restoreLayout(ResultsPageControl, resultsLayout_);
}

void TZNTQEForm::SaveToolbarLayout(int flags)
{
    QVRegistryExW *registry = userRegistry();
    if (!registry)
        return;
    UpdateInterface(0x8400000);
    if (registry->openKey(vandrel::settings::kInterfaceKey, true)) {
        registry->writeString(kToolbarLayoutValue, QString::fromLatin1(saveState(kLayoutVersion).toBase64()));
        // A results window not built yet leaves its stored layout as it is.
        if (ResultsPageControl)
            registry->writeString(kMessageDockLayoutValue,
                                  QString::fromLatin1(ResultsPageControl->saveState(kLayoutVersion).toBase64()));
    }
    registry->close();
    if (!(flags & 0x1))
        UpdateInterface(0x400000);
}
