// The drag-and-drop window, its default-tool dialog and the main window's
// commands that show, hide and configure them.
#include "mainwindow/DropWindows.h"

#include "mainwindow/DropRules.h"
#include "mainwindow/TZNTQEForm.h"

#include "BusyCursor.h"
#include "ElidedLabel.h"
#include "StoreSetting.h"
#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/ui/FormPlacement.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineJobs.h"
#include "validator/ZntValidatorApi.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace vandrel::mainwindow {

namespace {

// These bits belong to separate flag words, so equal values do not clash. The first two sit in
// prgptr->config->Flags40 and may both be set, in which case each file goes through the tool and
// then the validator.
constexpr uint32_t kUseValidator = 0x1; // options: dropped files go to the validator
constexpr uint32_t kUseTool = 0x2;      // options: dropped files go to the default tool
constexpr uint32_t kShowToolDialog = 0x1; // tools: ask for the tool at each drop
constexpr uint32_t kShowDropWindow = 0x1000; // interface

// The window's picture: a tray with an arrow falling into it.
QPixmap dropPicture()
{
    QPixmap picture(112, 72);
    // A new pixmap has undefined contents, so without the fill the corners outside the rounded
    // rectangle could show garbage.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 2));
    painter.setBrush(QColor(0xdd, 0xea, 0xf8));
    // The pen is 2 wide and centred on the outline, so the rectangle is inset by 1: its right edge
    // at 111 is painted from 110 to 112, just inside the picture.
    painter.drawRoundedRect(QRectF(1, 1, 110, 70), 8, 8);
    QPainterPath arrow;
    arrow.moveTo(50, 10);
    arrow.lineTo(62, 10);
    arrow.lineTo(62, 26);
    arrow.lineTo(72, 26);
    arrow.lineTo(56, 42);
    arrow.lineTo(40, 26);
    arrow.lineTo(50, 26);
    arrow.closeSubpath();
    painter.setBrush(QColor(0x2f, 0x7d, 0x32));
    painter.setPen(Qt::NoPen);
    painter.drawPath(arrow);
    painter.setPen(QColor(0x1f, 0x4e, 0x8c));
    QFont font = painter.font();
    font.setPointSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 46, 112, 20), Qt::AlignCenter, QStringLiteral("Drop files here"));
    return picture;
}

// Waits in a local event loop, so windows keep painting and answering. Other events, a further
// drop among them, can therefore run before this returns, and callers must be ready for that.
void waitFor(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Only a regular local file that can be read is handed to the engine.
bool droppable(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || !info.isFile())
        return false;
    // Opened for the check, so that the answer is the one the engine gets.
    QFile file(info.filePath());
    // The file is closed again when the local object goes out of scope, so it is not held open
    // while the tool or the validator works on it.
    return file.open(QIODevice::ReadOnly);
}

bool noDropPause()
{
    const int config = engineConfigHandle();
    // A negative handle means there is no configuration to ask, and only a positive answer counts
    // as set. In every other case the pause between files is kept.
    return config >= 0 && EngineGetFlag(config, ENGINE_OPT_NO_DROP_PAUSE.id, ENGINE_OPT_NO_DROP_PAUSE.mask) > 0;
}

} // namespace

TDragDropForm::TDragDropForm(TZNTQEForm &form, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint), form_(form)
{
    setObjectName(QStringLiteral("DragDropForm"));
    setWindowTitle(QStringLiteral("Vandrel Drag and Drop Window"));
    setToolTip(QStringLiteral("Drag and Drop Window"));
    setAcceptDrops(true);
    // Showing the window must not take the keyboard from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("DragDropImage"));
    picture_->setPixmap(dropPicture());
    picture_->setToolTip(toolTip());
    layout->addWidget(picture_);
    // The window has no frame to resize it by and is exactly as large as its picture.
    setFixedSize(picture_->sizeHint());

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("DragDropPopupMenu"));
    revalidate_ = addItem("DragDropRevalidate", "&Revalidate Last Document", "F12");
    popup_->setDefaultAction(revalidate_);
    connect(revalidate_, &QAction::triggered, this, [this] { form_.RevalidateLastDocument1Click(revalidate_); });
    QAction *hide = addItem("DragDropHide", "&Hide Window", nullptr);
    connect(hide, &QAction::triggered, this, [this, hide] { form_.HideDragDropWindowClick(hide); });
    popup_->addSeparator();
    useTool_ = addItem("DragDropPopupUseTool", "Use Selected &Tool on Dropped Files", "Ctrl+F1");
    useTool_->setCheckable(true);
    // A checkable action flips its own mark when triggered, while the handler flips the flag. The
    // flag is what counts: popupMenuOpening sets the mark from it again before each showing.
    connect(useTool_, &QAction::triggered, this, [this] { form_.DragDropUseToolClick(useTool_); });
    useValidator_ = addItem("DragDropPopupUseValidator", "Use &Validator on Dropped Files", "Ctrl+F2");
    useValidator_->setCheckable(true);
    connect(useValidator_, &QAction::triggered, this, [this] { form_.DragDropUseValidatorClick(useValidator_); });
    popup_->addSeparator();
    QAction *options = addItem("DragDropPopupOptions", "&Drag and Drop Options...", "Ctrl+F3");
    connect(options, &QAction::triggered, this, [this, options] { form_.ShowDragDropToolDialog(options, 2); });
    QAction *engine = addItem("DragDropEngineOptions", "Validator &Engine Options...", "Ctrl+F4");
    connect(engine, &QAction::triggered, this, [this] { OpenValidatorOptions(this, 4); });
    // Neither item does anything in this edition: they are shown disabled.
    addItem("DragDropConfigurationEditor", "C&onfiguration Editor...", "Ctrl+F5")->setEnabled(false);
    popup_->addSeparator();
    QAction *batch = addItem("DragDropBatchWizard", "&Batch Wizard", "F2");
    batch->setEnabled(false);
    connect(batch, &QAction::triggered, this, [this, batch] { form_.BatchWizardClick(batch); });
    connect(popup_, &QMenu::aboutToShow, this, [this] { popupMenuOpening(); });
}

// Adds one item to the popup menu; a null shortcut leaves it without a key. The object name is set
// here so that the item can be found by it.
QAction *TDragDropForm::addItem(const char *name, const char *caption, const char *shortcut)
{
    QAction *action = popup_->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (shortcut) {
        // Portable text makes "Ctrl+F1" parse the same under every interface language.
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action); // the keys work while the drop window is active
    }
    return action;
}

// Brings the menu in line with the settings just before it shows, since they can also be changed
// from elsewhere. setChecked does not emit triggered, so the handlers that flip the flags are not
// run by this.
void TDragDropForm::popupMenuOpening()
{
    const uint32_t flags = prgptr->config->Flags40;
    useTool_->setChecked(flags & kUseTool);
    useValidator_->setChecked(flags & kUseValidator);
    // The enabled state also decides whether F12 and a double-click on the window do anything.
    revalidate_->setEnabled(prgptr->tools->LastValidateToolFile.length > 0);
}

// Only the presence of URLs is tested here, because Qt delivers a drop only after the drag has
// been accepted. Whether each URL is a readable local file is decided later, file by file, so that
// a bad one can be reported by name.
void TDragDropForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDragDropForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDragDropForm::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    // The list is copied because the mime data belongs to the drag and may be gone by the time the
    // timer fires.
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drop finishes first: the files are handled once the drag is over.
    QTimer::singleShot(0, this, [this, urls] { HandleDroppedFiles(urls); });
}

void TDragDropForm::mousePressEvent(QMouseEvent *event)
{
    // With no title bar to hold, the picture itself is the handle, and the window system carries
    // out the move. There is no window handle until the native window has been created.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

void TDragDropForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && revalidate_->isEnabled())
        form_.RevalidateLastDocument1Click(revalidate_);
}

void TDragDropForm::contextMenuEvent(QContextMenuEvent *event)
{
    popup_->exec(event->globalPos());
}

// Tells the user that one file failed and returns 1 to go on with the rest or 0 to stop. For the
// last file there is nothing to go on with, so it only informs and returns 0.
int TDragDropForm::reportFailure(bool tool, const QString &name, bool last)
{
    // The text ends after the file name with its quotation mark still open; each branch below
    // closes it with its own ending.
    const std::u16string quoted = (tool ? std::u16string(u"An error occurred attempting to use the tool on the document \"")
                                        : std::u16string(u"An error occurred attempting to validate the document \"")) +
                                  name.toStdU16String();
    const char16_t *caption =
        tool ? u"Vandrel: Error Using Tool On Dropped File" : u"Vandrel: Error Using Validator On Dropped File";
    if (last) {
        const std::u16string text = quoted + u"\".";
        vandrel::showTaskMessage(this, text.c_str(), caption, vandrel::taskbox::StyleError,
                                 tool ? u"Error using tool." : u"Error validating document.", nullptr);
        return 0;
    }
    const std::u16string text = quoted + u"\".\n\nDo you want to continue processing the rest of the dropped files?";
    const int answer = vandrel::showTaskMessage(this, text.c_str(), caption, vandrel::taskbox::StyleError | 0x4,
                                                u"Continue processing?", nullptr);
    // Any answer other than Yes, including closing the box, stops the run.
    return answer == vandrel::taskbox::Yes ? 1 : 0;
}

// Takes the files in order, running the tool and then the validator on each as the flags ask. A
// failure goes to reportFailure, whose answer decides whether the loop continues. Each way out
// after handling_ is set must clear it, or later drops would be ignored.
void TDragDropForm::HandleDroppedFiles(const QList<QUrl> &urls)
{
    // Message boxes, the tool dialog and the pauses all run event loops, so a second drop can
    // arrive in the middle of this one. It is ignored, not queued.
    if (handling_ || urls.isEmpty())
        return;
    handling_ = true;
    BusyCursor busy;
    raise();
    activateWindow();
    const int count = int(urls.size());
    // Read once, so switching the tool or the validator in the menu during a pause does not change
    // how the remaining files are treated.
    const uint32_t flags = prgptr->config->Flags40;
    if (!(flags & (kUseValidator | kUseTool))) {
        vandrel::showTaskMessage(this,
                                 u"You must first choose whether you want to use the dragged and dropped file(s) with "
                                 u"the validator, the default tool, or both. You can choose this from the Drag and "
                                 u"Drop Menu.",
                                 u"Vandrel: Drag And Drop Action Not Specified", vandrel::taskbox::StyleInformation,
                                 u"Need to specify drag and drop action.", nullptr);
        handling_ = false;
        return;
    }
    // A result of 2 means the dialog was cancelled, and that gives up the whole drop, the
    // validator's part included. After an accepted dialog the chosen tool is already in
    // prgptr->tools, where the loop reads it.
    if ((flags & kUseTool) && (prgptr->tools->Flags40 & kShowToolDialog) &&
        form_.ShowDragDropToolDialog(nullptr, 2) == 2) {
        handling_ = false;
        return;
    }
    // Saved only after the early returns, as nothing before this point changes the status text.
    const QString statusBefore = form_.statusText();
    form_.forgetFileValidations();
    for (int i = 0; i < count; ++i) {
        const QUrl &url = urls[i];
        // A URL that is not local is refused below, but it still needs a readable name for the
        // status line and the error message.
        const QString name = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
        const bool last = i + 1 == count;
        form_.setStatusLabelText(QString::fromStdU16String(dropStatusText(i + 1, count, name.toStdU16String())));
        // Neither call below is given the path as an argument, so it has to be in place here
        // before they run, and anew for each file.
        prgptr->vol->validateFilePath = StrStoreW(name);
        const bool usable = droppable(url);
        if (flags & kUseTool) {
            // An unusable file is given -1 without calling the tool, so it takes the same route as
            // a failure reported by the call itself.
            const int result = usable ? RunToolOnDocument(nullptr, this, prgptr->tools->DefaultDragAndDropTool,
                                                          ToolFlag::FileMode)
                                      : -1;
            if (result < 0 && !reportFailure(true, name, last))
                break;
        }
        if (flags & kUseValidator) {
            const int result = usable ? ValidateDocument(nullptr, 0, ValidateFlag::FileMode) : -1;
            if (result < 0 && !reportFailure(false, name, last))
                break;
            // The pause separates one validated file from the next, so three files have two pauses
            // and the last has none.
            if (!last && !noDropPause())
                waitFor(dropPauseMs);
        }
    }
    uint32_t answers = 0;
    form_.CheckForFileTimeChange(0, &answers);
    form_.setStatusLabelText(statusBefore);
    // What the validator found in the files, in one box once they are done.
    form_.showFileValidations(this);
    handling_ = false;
}

// The dialog edits copy_, a copy of the tool settings, and only accept() writes back. Cancelling
// therefore leaves the shared settings as they were.
TDragDropToolForm::TDragDropToolForm(TZNTQEForm &form, QWidget *owner) : QDialog(owner), form_(form)
{
    setObjectName(QStringLiteral("DragDropToolForm"));
    setWindowTitle(QStringLiteral("Drag and Drop Default Tool Select"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Default Tool for Drag and Drop"), this);
    group->setObjectName(QStringLiteral("ToolRadioGroup"));
    auto *groupLayout = new QVBoxLayout(group);
    radios_ = new QButtonGroup(this);
    int index = 0;
    for (const DropTool &tool : dropTools()) {
        auto *radio = new QRadioButton(QString::fromUtf8(tool.caption), group);
        groupLayout->addWidget(radio);
        // The button's id is its position in dropTools(), which is what dropToolIndex and
        // dropToolType translate; reordering the buttons apart from the table would select the
        // wrong tool.
        radios_->addButton(radio, index++);
    }
    layout->addWidget(group);
    showCheck_ = new QCheckBox(QStringLiteral("S&how this when files are dropped for tool processing"), this);
    showCheck_->setObjectName(QStringLiteral("ShowCheckBox"));
    layout->addWidget(showCheck_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { form_.openHelpTopic(this, u"draganddrop_defaulttool_dialog.htm"); });

    copy_ = *prgptr->tools;
    // Set before the signal is connected, so filling in the box does not run the handler.
    showCheck_->setChecked(copy_.Flags40 & kShowToolDialog);
    selectType(copy_.DefaultDragAndDropTool);
    connect(showCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            copy_.Flags40 |= kShowToolDialog;
        else
            copy_.Flags40 &= ~kShowToolDialog;
    });
}

void TDragDropToolForm::selectType(int jobType)
{
    // A stored type that is not in the table gives -1 and leaves every button unchecked.
    const int index = dropToolIndex(jobType);
    if (index >= 0)
        radios_->button(index)->setChecked(true);
}

int TDragDropToolForm::selectedType() const
{
    // The checked id is a table index: the third button has id 2 and gives job type 11.
    return dropToolType(radios_->checkedId());
}

// Writes the choice back before the dialog closes, because HandleDroppedFiles uses the new tool as
// soon as exec() returns. Members are copied one by one, so the others in the shared object keep
// their current values.
void TDragDropToolForm::accept()
{
    toolsclass &tools = *prgptr->tools;
    tools.DefaultDragAndDropTool = selectedType();
    tools.LastToolFile = copy_.LastToolFile;
    tools.LastValidateToolFile = copy_.LastValidateToolFile;
    tools.Flags40 = copy_.Flags40;
    QDialog::accept();
}

} // namespace vandrel::mainwindow

using namespace vandrel::mainwindow;

namespace {

interfaceclass &iface()
{
    return *prgptr->iface;
}

} // namespace

// Despite its name this flips nothing: it makes the window match the interface flag. Callers
// change the flag first and then call this.
void TZNTQEForm::ToggleDragDropWindow()
{
    const bool show = iface().Flags40 & kShowDropWindow;
    // A window that was never created has no position to save and nothing to hide.
    if (!DragDropForm && !show)
        return;
    // Created at the first showing and then kept; as a child of the main window it is deleted with
    // it.
    if (!DragDropForm)
        DragDropForm = new TDragDropForm(*this, this);
    if (show) {
        // Negative positions are raised to 0 in the settings themselves, so a saved -20 becomes 0
        // there too.
        iface().DragDropWindowLeft = std::max(0, iface().DragDropWindowLeft);
        iface().DragDropWindowTop = std::max(0, iface().DragDropWindowTop);
        DragDropForm->move(iface().DragDropWindowLeft, iface().DragDropWindowTop);
        // The active window is noted before the drop window shows and activated again afterwards,
        // in case showing it moved the focus.
        QWidget *previous = QApplication::activeWindow();
        DragDropForm->show();
        vandrel::keepFormOnDesktop(DragDropForm);
        if (previous && previous != DragDropForm)
            previous->activateWindow();
    } else {
        // The position is kept in the settings so that the next showing puts the window back where
        // the user left it.
        iface().DragDropWindowTop = DragDropForm->y();
        iface().DragDropWindowLeft = DragDropForm->x();
        DragDropForm->hide();
    }
}

// Runs the dialog to its end and returns 1 when it was accepted or 2 when it was cancelled. Bit 1
// of flags asks for no owner and wins over bit 2, which asks for the drop window; so 3 gives no
// owner and 0 gives the main window.
int TZNTQEForm::ShowDragDropToolDialog(QObject *, int flags)
{
    QWidget *owner = this;
    if (flags & 1)
        owner = nullptr;
    else if (flags & 2)
        owner = DragDropForm;
    // Set only while the dialog is being constructed, and cleared before it runs.
    prgptr->vol->dialogParent = owner;
    auto *dialog = new TDragDropToolForm(*this, owner);
    prgptr->vol->dialogParent = nullptr;
    if (!dialog)
        return -1;
    const int result = dialog->exec() == QDialog::Accepted ? 1 : 2;
    delete dialog;
    return result;
}

void TZNTQEForm::DragDropViewDragDropWindowClick(QObject *)
{
    // The flag is flipped before the call below, which reads it to decide between showing and
    // hiding.
    iface().Flags40 ^= kShowDropWindow;
    storeSetting(&iface().Flags40);
    ToggleDragDropWindow();
}

void TZNTQEForm::DragDropUseToolClick(QObject *)
{
    // Flips this bit alone, so the validator's setting is untouched and both can be on together.
    prgptr->config->Flags40 ^= kUseTool;
    storeSetting(&prgptr->config->Flags40);
}

void TZNTQEForm::DragDropUseValidatorClick(QObject *)
{
    prgptr->config->Flags40 ^= kUseValidator;
    storeSetting(&prgptr->config->Flags40);
}

void TZNTQEForm::DragDropOptionsClick(QObject *sender)
{
    if (ready())
        ShowDragDropToolDialog(sender, 0);
}

void TZNTQEForm::HideDragDropWindowClick(QObject *)
{
    // Cleared, not flipped, so hiding a window that is already hidden cannot bring it back.
    iface().Flags40 &= ~kShowDropWindow;
    ToggleDragDropWindow();
}

void TZNTQEForm::BatchWizardClick(QObject *) {}

// Sets the marks of the main window's drag-and-drop commands from the flags, which the drop
// window's own menu can change as well. Setting a mark does not trigger the command.
void TZNTQEForm::DragAndDropMenuPopup()
{
    const std::pair<const char *, bool> marks[] = {
        {"DragDropUseValidator", bool(prgptr->config->Flags40 & kUseValidator)},
        {"DragDropUseTool", bool(prgptr->config->Flags40 & kUseTool)},
        {"DragDropViewDragDropWindow", bool(iface().Flags40 & kShowDropWindow)},
    };
    // A name with no command behind it is passed over.
    for (const auto &[name, on] : marks)
        if (QAction *item = commands_->action(name)) {
            item->setCheckable(true);
            item->setChecked(on);
        }
}

void TZNTQEForm::setStatusLabelText(const QString &text)
{
    StatusTextStatusBarLabel->setFullText(text);
}
