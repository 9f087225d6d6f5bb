// Dynamic help: a one-second timer looks at the text around the caret for a
// word the engine can explain; its text goes to the status line and the menu
// bar's Dynamic Help item is captioned with the word. F1 opens its help page.
#include "mainwindow/TZNTQEForm.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/ui/WindowHelpers.h"
#include "core/volatileclass.h"
#include "engine/EngineHelp.h"
#include "mainwindow/CommandTable.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>

using namespace vandrel::mainwindow;

namespace {

constexpr uint32_t kDynamicHelpOption = 0x1000; // interface Flags5
constexpr int kDynamicHelpInterval = 1000;       // ms
// How far from the caret, in UTF-16 units each way, a help word is looked for.
constexpr int kDynamicHelpReach = 16384;

bool dynamicHelpOn() { return prgptr && prgptr->iface && (prgptr->iface->Flags5 & kDynamicHelpOption); }

QAction *dynamicHelpItem() { return prgptr && prgptr->vol ? prgptr->vol->dynamicHelpItem : nullptr; }

// F1's page: the engine's page of the word (MDN Web Docs).
QString engineHelpPageAddress(int kind, const char16_t *word)
{
    return QString::fromStdU16String(engineHelpPage(kind, word ? std::u16string_view(word) : std::u16string_view()));
}

} // namespace

void TZNTQEForm::AddDynamicHelpItem()
{
    if (!prgptr || !prgptr->vol || prgptr->vol->dynamicHelpItem || !EditorMainMenuSPX)
        return;
    // The menu bar shows only the icon of an item that has one, so the item
    // has none: its caption is what it tells.
    auto *item = new QAction(QStringLiteral("Dynamic Help"), EditorMainMenuSPX);
    item->setObjectName(QStringLiteral("DynamicHelpItem"));
    item->setStatusTip(QStringLiteral("Go to online help page."));
    item->setShortcut(QKeySequence(Qt::Key_F1));
    connect(item, &QAction::triggered, this, [this, item]() { DynamicHelpItemClick(item); });
    prgptr->vol->dynamicHelpItem = item;
    helpPageAddress = &engineHelpPageAddress;
    UpdateDynamicHelpItem();
    EditorMainMenuSPX->addSeparator();
    EditorMainMenuSPX->addAction(item);
    SetDynamicHelpCaption();
}

void TZNTQEForm::ViewMenusDynamicHelpClick(QObject *)
{
    prgptr->iface->Flags5 ^= kDynamicHelpOption;
    ApplyDynamicHelpOption();
}

void TZNTQEForm::ApplyDynamicHelpOption()
{
    UpdateDynamicHelpItem();
    if (QAction *toggle = commands().action("ViewMenusDynamicHelp")) {
        toggle->setCheckable(true);
        toggle->setChecked(dynamicHelpOn());
    }
    if (dynamicHelpOn()) {
        if (!dynamicHelp_.timer) {
            dynamicHelp_.timer = new QTimer(this);
            dynamicHelp_.timer->setObjectName(QStringLiteral("DynamicHelpTimer"));
            dynamicHelp_.timer->setInterval(kDynamicHelpInterval);
            connect(dynamicHelp_.timer, &QTimer::timeout, this, &TZNTQEForm::DynamicHelpTimerTick);
        }
        dynamicHelp_.timer->start();
    } else {
        dynamicHelp_.token = {};
        if (dynamicHelp_.timer)
            dynamicHelp_.timer->stop();
    }
}

void TZNTQEForm::UpdateDynamicHelpItem()
{
    if (QAction *item = dynamicHelpItem())
        item->setVisible(dynamicHelpOn());
}

void TZNTQEForm::DynamicHelpTimerTick()
{
    if (shuttingDown())
        return;
    auto *view = qobject_cast<EditView *>(focusWidget());
    EditDocument *document = view ? view->editDocument() : nullptr;
    if (!document)
        return;
    // The caret's place in characters is counted from the start of its line,
    // milliseconds on a line of megabytes: while the caret's byte place and
    // the text are as at the last tick, so is that place.
    const long caretByte = view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (document == dynamicHelp_.document && caretByte == dynamicHelp_.caretByte)
        return;
    if (document != dynamicHelp_.document) {
        QObject::disconnect(dynamicHelp_.watch);
        dynamicHelp_.watch =
            connect(document, &EditDocument::textChanging, this, [this] { dynamicHelp_.caretByte = -1; });
        dynamicHelp_.document = document;
    }
    dynamicHelp_.caretByte = caretByte;
    const int position = view->caretPosition();
    const int line = document->lineFromPosition(position);
    const int column = position - document->lineStart(line);
    if (column == dynamicHelp_.caretColumn && line == dynamicHelp_.caretLine)
        return;
    dynamicHelp_.caretColumn = column;
    dynamicHelp_.caretLine = line;
    // The word is looked for near the caret: on a line of megabytes, read
    // whole and scanned to its ends, a tick took tens of milliseconds.
    const int lineStart = position - column;
    const int next = line + 1 < document->lineCount() ? document->lineStart(line + 1) : document->length();
    const int from = std::max(lineStart, position - kDynamicHelpReach);
    const int to = std::min(next, position + kDynamicHelpReach);
    dynamicHelp_.lineText = document->text(from, to);
    if (to == next)
        while (!dynamicHelp_.lineText.empty() &&
               (dynamicHelp_.lineText.back() == u'\n' || dynamicHelp_.lineText.back() == u'\r'))
            dynamicHelp_.lineText.pop_back();
    if (vandrel::editing::FindHelpToken(dynamicHelp_.lineText, position - from, &engineKnowsHelpWord, dynamicHelp_.token))
        SetDynamicHelpCaption();
}

void TZNTQEForm::SetDynamicHelpCaption()
{
    QAction *item = dynamicHelpItem();
    if (!item)
        return;
    const std::u16string status = vandrel::editing::DynamicHelpStatusText(dynamicHelp_.token, &engineHelpText);
    if (!status.empty())
        SetStatusMessage(status, 0);
    // "&" in a word is shown, not taken as an access key.
    QString caption = QString::fromStdU16String(vandrel::editing::DynamicHelpCaption(dynamicHelp_.token));
    item->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void TZNTQEForm::ForgetDynamicHelpPosition()
{
    dynamicHelp_.caretColumn = -1;
    dynamicHelp_.caretLine = -1;
    dynamicHelp_.caretByte = -1;
}

void TZNTQEForm::DynamicHelpItemClick(QObject *)
{
    const vandrel::editing::HelpToken &token = dynamicHelp_.token;
    if (dynamicHelp_.caretColumn < 0 || token.kind < 0 || token.word.empty()) {
        if (dynamicHelpOn())
            SetStatusMessage(u"Move cursor near a recognized tag or CSS property before using dynamic help.",
                             StatusError | StatusBeep);
        else
            SetStatusMessage(u"Dyanmic Help is not on. Choose 'View->Menus->Dynamic Help' to turn it on.",
                             StatusInformation | StatusBeep);
        return;
    }
    SetStatusMessage(u"Opening dynamic help web page, please wait...", StatusSuccess);
    // The wait ends with the request: a failure to open the page is told by
    // a box of its own.
    if (!openOnlineHelp(token.kind, token.word.c_str()))
        SetStatusMessage(u"A problem occurred opening the help page.", StatusError);
    else
        SetStatusMessage(u"The help page for \"" + token.word + u"\" was handed to your web browser.", StatusSuccess);
}

void TZNTQEForm::PauseDynamicHelp(bool pause)
{
    if (!dynamicHelp_.timer)
        return;
    if (pause) {
        dynamicHelpWasRunning_ = dynamicHelp_.timer->isActive();
        dynamicHelp_.timer->stop();
    } else if (dynamicHelpWasRunning_) {
        dynamicHelp_.timer->start();
    }
}

void TZNTQEForm::DeleteDynamicHelpTimer()
{
    delete dynamicHelp_.timer;
    dynamicHelp_.timer = nullptr;
}
