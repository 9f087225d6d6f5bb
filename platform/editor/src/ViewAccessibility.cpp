#include "ViewAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

#include <Qsci/qsciscintillabase.h>

namespace editview {
namespace {

// An editor widget's accessible interface while no assistive technology
// listens.
class QuietViewAccessible : public QAccessibleWidget {
public:
    explicit QuietViewAccessible(QWidget *view) : QAccessibleWidget(view, QAccessible::EditableText) {}
};

bool listening = false;

QAccessibleInterface *quietViewFactory(const QString &, QObject *object)
{
    // Asked with the most derived class first, so this comes before
    // QScintilla's own factory for its widget class.
    auto *view = qobject_cast<QsciScintillaBase *>(object);
    if (!view || listening || QAccessible::isActive())
        return nullptr;
    return new QuietViewAccessible(view);
}

class ListenerWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        listening = active;
        // An editor widget's interface of the other kind goes; the next
        // request for it makes the kind that fits.
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *w : widgets) {
            if (!qobject_cast<QsciScintillaBase *>(w))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            if (iface && (dynamic_cast<QuietViewAccessible *>(iface) != nullptr) == active)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
};

} // namespace

void useQuietAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    listening = QAccessible::isActive();
    QAccessible::installFactory(quietViewFactory);
    static ListenerWatch watch;
    QAccessible::installActivationObserver(&watch);
}

} // namespace editview
