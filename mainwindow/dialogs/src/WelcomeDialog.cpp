#include "dialogs/WelcomeDialog.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/ui/WindowHelpers.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

#ifndef VANDREL_MAKER_HOME_PAGE
#define VANDREL_MAKER_HOME_PAGE "https://www.orvane.com/"
#endif

namespace {

constexpr uint32_t kWelcomeAtStart = 0x40000; // Flags5
constexpr uint32_t kShowSplash = 0x100;       // Flags5

// Made by PrepareSplash, until ShowSplash takes it.
std::unique_ptr<TSplashForm> g_preparedSplash;

bool splashWanted()
{
    return prgptr && (prgptr->iface->Flags5 & kShowSplash) && !SplashForm &&
           !(prgptr->vol->flags & RunFlag::StartMinimised);
}

} // namespace

int ShowWelcomeDialog(QWidget *owner, const WelcomeActions &actions)
{
    using namespace vandrel;
    QVTDInfo info(owner);
    info.ownerOverride = owner != nullptr;
    info.displayFlags |= taskbox::CommandLinks | taskbox::AddCancel | taskbox::RemoveOk;
    for (const char16_t *link : {u"&Continue using Vandrel Lite", u"View &Getting Started Documentation",
                                 u"Validate a &URL", u"Validate a &local document"})
        info.addButton(link);
    info.setVerifyText(u"&Show this at startup");
    uint32_t &flags5 = prgptr->iface->Flags5;
    if (flags5 & kWelcomeAtStart)
        info.displayFlags |= taskbox::VerifyChecked;
    const int answer =
        showTaskMessage(owner, u"", u"Vandrel: Welcome!", 0x20, u"What would you like to do?", &info);
    if (info.result & 0x1)
        flags5 |= kWelcomeAtStart;
    else
        flags5 &= ~kWelcomeAtStart;
    const auto reminder = [owner] {
        QVTDInfo box(owner);
        showTaskMessage(owner, u"Don't forget, after the document is opened, just press F6 to validate it.",
                        u"Vandrel: Press F6 to Validate", taskbox::StyleInformation, nullptr, &box);
    };
    switch (answer) {
    case taskbox::FirstCustom + 1:
        if (actions.helpTopic)
            actions.helpTopic(u"getting_started.htm");
        break;
    case taskbox::FirstCustom + 2:
        reminder();
        if (actions.openFromWeb)
            actions.openFromWeb();
        break;
    case taskbox::FirstCustom + 3:
        reminder();
        if (actions.openFile)
            actions.openFile();
        break;
    default: break;
    }
    return answer;
}

TSplashForm *SplashForm = nullptr;

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    buildWindow();
    buildContents();
}

TSplashForm::TSplashForm(WindowFirst)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    buildWindow();
    winId();
}

void TSplashForm::buildWindow()
{
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(568, 97);
    setWindowTitle(QStringLiteral("Vandrel Lite v15.0600"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The labels lay their texts out (the link's at once): the fonts are loaded.
void TSplashForm::buildContents()
{
    if (StatusLabel)
        return;
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(2);
    const auto label = [&](const char *name) {
        auto *made = new QLabel(panel);
        made->setObjectName(QLatin1String(name));
        made->setTextFormat(Qt::PlainText);
        layout->addWidget(made);
        return made;
    };
    LoadingLabel = label("LoadingLabel");
    QFont loading = LoadingLabel->font();
    loading.setBold(true);
    loading.setPixelSize(13);
    LoadingLabel->setFont(loading);
    QPalette navy = LoadingLabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    LoadingLabel->setPalette(navy);
    LoadingLabel->setFixedWidth(540);
    Copyright = label("Copyright");
    Copyright->setText(QStringLiteral("Copyright \u00a9 Orvane. All rights reserved."));
    ZNTHomeLinkLabel = label("ZNTHomeLinkLabel");
    ZNTHomeLinkLabel->setTextFormat(Qt::RichText);
    const QString home = QStringLiteral(VANDREL_MAKER_HOME_PAGE);
    ZNTHomeLinkLabel->setText(QStringLiteral("<a href=\"%1\" style=\"color:#000080\">%2</a>")
                                  .arg(home.toHtmlEscaped(), home.toHtmlEscaped()));
    ZNTHomeLinkLabel->setOpenExternalLinks(true);
    StatusLabel = label("StatusLabel");
    QFont status = StatusLabel->font();
    status.setBold(true);
    StatusLabel->setFont(status);
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->setText(QStringLiteral("Status"));
    panel->setGeometry(rect());
    LoadingLabel->setText(QStringLiteral("Loading Vandrel Lite v15.0600"));
}

void TSplashForm::setStatus(const QString &text, bool runEvents)
{
    const bool ready = prgptr && prgptr->vol && prgptr->vol->ready;
    const bool exposed = windowHandle() && windowHandle()->isExposed();
    // The text on the screen already: painting it again once the program is
    // ready would wait for the X server to take the main window's first image.
    if (ready && exposed && text == StatusLabel->text())
        return;
    StatusLabel->setText(text);
    if (!isVisible())
        return;
    repaint();
    // While the start runs on this thread, the events of the window system
    // (the splash's own first showing, the main window's first paint) are
    // run here. Once the program is ready the event loop runs them, and the
    // splash, on the screen by then, has shown the text with the repaint:
    // running the events here too would leave the keys typed meanwhile
    // waiting for the next event from the window system.
    if (runEvents && (!ready || !exposed))
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TSplashForm::status() const
{
    return StatusLabel->text();
}

void TSplashForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void ShowSplash()
{
    std::unique_ptr<TSplashForm> prepared = std::move(g_preparedSplash);
    if (!splashWanted())
        return;
    if (prepared)
        prepared->buildContents();
    SplashForm = prepared ? prepared.release() : new TSplashForm;
    ShowSplashStatus(u"Loading...");
    SplashForm->show();
    SplashForm->setStatus(SplashForm->status());
}

void PrepareSplash()
{
    if (!splashWanted() || g_preparedSplash)
        return;
    auto splash = std::make_unique<TSplashForm>(TSplashForm::WindowFirst{});
    // The window system code loads each cursor once, for the first window
    // that shows it; the busy one is an animation of many frames in most
    // cursor themes.
    splash->setCursor(Qt::WaitCursor);
    splash->unsetCursor();
    g_preparedSplash = std::move(splash);
}

void DropPreparedSplash()
{
    g_preparedSplash.reset();
}

std::unique_ptr<TSplashForm> HideSplash()
{
    std::unique_ptr<TSplashForm> splash(std::exchange(SplashForm, nullptr));
    // Closed, not merely hidden: a splash hidden with the mouse pointer over
    // it asks the X server where the pointer went, to tell the widgets below
    // it, and that answer comes only after the server has taken all it was
    // sent before, such as the main window's first image. Closing it skips
    // that (nothing is kept; it is not freed on close).
    if (splash)
        splash->close();
    return splash;
}

bool ShowSplashStatus(const char16_t *text, bool runEvents)
{
    if (!SplashForm || !text)
        return false;
    SplashForm->setStatus(QString::fromUtf16(text), runEvents);
    return true;
}
