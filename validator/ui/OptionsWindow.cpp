/*
 * Builds the options dialog from the settings table and writes the edited values back when the
 * user accepts. The constructor calls the four tab builders, which read each value into a widget;
 * flagBox also records every check box with its id and mask, so that store can write them all in
 * one loop. On OK, accept checks the port and the log file, then calls store and closes the
 * dialog. Cancel goes to reject and never reaches store.
 */
#include "OptionsWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zntui {
namespace {

// Configuration values the window edits.
constexpr int32_t kProxyModeId = 4003;
constexpr int32_t kProxyHostId = 7002;
constexpr int32_t kProxyPortId = 7003;
constexpr int32_t kProxyUserId = 7006;
constexpr int32_t kLogFileId = 7008;
constexpr int32_t kTimeFormatId = 7013;
constexpr int32_t kDateFormatId = 7014;
// These are two bits of the word under kProxyModeId; its other bits are not the window's and must
// survive a save.
constexpr uint32_t kProxyManual = 0x1;
constexpr uint32_t kProxySystem = 0x4;

// The values serve as button ids and as indexes into the captions in proxyTab, so they must stay
// consecutive from 0 and in the captions' order.
enum ProxyChoice { NoProxy = 0, SystemProxy = 1, ManualProxy = 2 };

struct FlagCaption {
    int32_t id;
    uint32_t mask;
    const char *caption;
};

// A row added here gets its check box, its reading and its saving without further code. The "&"
// marks the shortcut letter.
constexpr FlagCaption kValidationFlags[] = {
    {1021, 0x100000, "Check &accessibility"},
    {1022, 0x1, "Check &CSS in style sheets and style elements"},
    {1032, 0x10000, "Check &JavaScript in script elements"},
    {1001, 0x08000000, "&Open in editor instead"},
    {1003, 0x1, "&No pause between dropped files"},
};

} // namespace

// The table is copied, but its context pointer and functions are still used on OK, so they must
// stay valid as long as the window.
OptionsWindow::OptionsWindow(const ZntUiSettings &settings, QWidget *parent) : QDialog(parent), settings_(settings)
{
    setWindowTitle(QStringLiteral("Vandrel: Validator Engine Options"));
    tabs_ = new QTabWidget(this);
    // The order of these calls fixes the tab indexes 0 to 3 that showPage and accept use as plain
    // numbers.
    tabs_->addTab(validationTab(), QStringLiteral("Validation"));
    tabs_->addTab(proxyTab(), QStringLiteral("Proxy"));
    tabs_->addTab(logTab(), QStringLiteral("Log File"));
    tabs_->addTab(timeTab(), QStringLiteral("Time and Date"));
    // Every tab shows whole: the window is at least as wide as its tabs.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so the OK button reaches the override with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

void OptionsWindow::showPage(int32_t page)
{
    // Page 2 gives index 1 and page 8 index 3; the log tab at index 2 has no page number of its
    // own.
    tabs_->setCurrentIndex(page == 2 ? 1 : page == 8 ? 3 : 0);
}

// The object name joins the id and the mask in hexadecimal: 1021 with 0x100000 becomes
// "flag1021_100000". The box has no parent until the caller adds it to a layout.
QCheckBox *OptionsWindow::flagBox(int32_t id, uint32_t mask, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QStringLiteral("flag%1_%2").arg(id).arg(mask, 0, 16));
    box->setChecked((settings_.getFlag(settings_.context, id) & mask) != 0);
    flagBoxes_.push_back(FlagBox{id, mask, box});
    return box;
}

// An unset value reads as an empty string. The text is copied at once, because the table's pointer
// is good only until the next set call.
QString OptionsWindow::text(int32_t id) const
{
    const char16_t *value = settings_.getString(settings_.context, id);
    return value ? QString::fromUtf16(value) : QString();
}

QLineEdit *OptionsWindow::textEdit(int32_t id, const char *name)
{
    auto *edit = new QLineEdit(text(id));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(1024);
    return edit;
}

QWidget *OptionsWindow::validationTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    for (const FlagCaption &flag : kValidationFlags)
        layout->addWidget(flagBox(flag.id, flag.mask, QString::fromLatin1(flag.caption)));
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::proxyTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    proxyMode_ = new QButtonGroup(page);
    const char *captions[] = {"&No proxy", "Use the &system proxy settings", "Use &this proxy:"};
    for (int choice = NoProxy; choice <= ManualProxy; ++choice) {
        auto *radio = new QRadioButton(QString::fromLatin1(captions[choice]));
        radio->setObjectName(QStringLiteral("proxyChoice%1").arg(choice));
        proxyMode_->addButton(radio, choice);
        layout->addWidget(radio);
    }
    // Unsigned, so that the bits can be tested and masked without sign trouble.
    const uint32_t mode = uint32_t(settings_.getInteger(settings_.context, kProxyModeId));
    // The system bit is tested first and wins when both are set: 0x5 selects the system proxy, 0x1
    // the manual one, and neither bit no proxy.
    proxyMode_->button((mode & kProxySystem) ? SystemProxy : (mode & kProxyManual) ? ManualProxy : NoProxy)
        ->setChecked(true);
    auto *form = new QFormLayout;
    proxyHost_ = textEdit(kProxyHostId, "proxyHost");
    proxyPort_ = textEdit(kProxyPortId, "proxyPort");
    // This only limits typing to five digits, so 99999 can still be entered; accept checks the
    // range.
    proxyPort_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), proxyPort_));
    proxyUser_ = textEdit(kProxyUserId, "proxyUser");
    form->addRow(QStringLiteral("&Host:"), proxyHost_);
    form->addRow(QStringLiteral("&Port:"), proxyPort_);
    form->addRow(QStringLiteral("&User name:"), proxyUser_);
    layout->addLayout(form);
    // Disabled fields keep their text, and store writes it whatever the choice, so a manual proxy
    // is not lost by switching away from it.
    auto updateEnabled = [this] {
        const bool manual = proxyMode_->checkedId() == ManualProxy;
        proxyHost_->setEnabled(manual);
        proxyPort_->setEnabled(manual);
        proxyUser_->setEnabled(manual);
    };
    connect(proxyMode_, &QButtonGroup::idClicked, this, updateEnabled);
    // idClicked comes only from the user's clicks, not from setChecked above, so the first state
    // is set by hand.
    updateEnabled();
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::logTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Made by flagBox like the validation flags, so store saves it in the same loop.
    layout->addWidget(flagBox(1006, 0x8, QStringLiteral("&Write a log file")));
    auto *form = new QFormLayout;
    logFile_ = textEdit(kLogFileId, "logFile");
    form->addRow(QStringLiteral("Log &file:"), logFile_);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::timeTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    timeFormat_ = textEdit(kTimeFormatId, "timeFormat");
    dateFormat_ = textEdit(kDateFormatId, "dateFormat");
    form->addRow(QStringLiteral("&Time format:"), timeFormat_);
    form->addRow(QStringLiteral("&Date format:"), dateFormat_);
    layout->addLayout(form);
    auto *hint = new QLabel(QStringLiteral(
        "Used by Insert Time and Insert Date, for example \"h:mm tt\" or \"MMMM d, yyyy\": d day, dddd its name, "
        "M month, MMMM its name, yy or yyyy year, h hour (H from 0 to 23), mm minutes, ss seconds, tt AM or PM; "
        "text between single quotes is written as it stands."));
    hint->setTextFormat(Qt::PlainText);
    // Without wrapping, the hint would be one very long line and force the window to that width.
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
    return page;
}

// Both checks come before anything is written, so a refusal leaves the settings untouched and the
// window open.
void OptionsWindow::accept()
{
    // Only values the settings store reads back are taken: anything else
    // would be dropped, unseen, at the next start.
    const auto refuse = [this](int tab, QLineEdit *edit, const QString &why) {
        // The tab is switched first, so the field at fault is in view when it gets the focus.
        tabs_->setCurrentIndex(tab);
        QMessageBox::warning(this, windowTitle(), why);
        edit->setFocus();
    };
    const QString port = proxyPort_->text().trimmed();
    // A manual proxy needs a port; with the other choices it may be empty, but one that is given
    // must still be in range. toInt gives 0 for text that is no number, which fails the lower
    // bound. So "8080" passes and "70000" is refused with any choice.
    if ((proxyMode_->checkedId() == ManualProxy || !port.isEmpty()) &&
        (port.isEmpty() || port.toInt() < 1 || port.toInt() > 65535)) {
        refuse(1, proxyPort_, QStringLiteral("The proxy port must be a number from 1 to 65535."));
        return;
    }
    const QString logFile = logFile_->text().trimmed();
    // An empty name passes; only a relative path is refused.
    if (!logFile.isEmpty() && !logFile.startsWith(QLatin1Char('/'))) {
        refuse(2, logFile_, QStringLiteral("The log file must be given with its full path, starting with \"/\"."));
        return;
    }
    // Stored before the dialog closes, so the new values are in place when exec() returns.
    store();
    QDialog::accept();
}

void OptionsWindow::store()
{
    void *context = settings_.context;
    for (const FlagBox &flag : flagBoxes_) {
        // The word is read afresh for each box, so that boxes sharing an id build on each other's
        // change and foreign bits stay. Clearing mask 0x8 in 0x9 leaves 0x1.
        const uint32_t word = settings_.getFlag(context, flag.id);
        settings_.setFlag(context, flag.id, flag.box->isChecked() ? (word | flag.mask) : (word & ~flag.mask));
    }
    // Both proxy bits are cleared before one is set: 0x5 with the manual choice becomes 0x1, and
    // with no proxy 0x0.
    uint32_t mode = uint32_t(settings_.getInteger(context, kProxyModeId)) & ~(kProxyManual | kProxySystem);
    if (proxyMode_->checkedId() == SystemProxy)
        mode |= kProxySystem;
    else if (proxyMode_->checkedId() == ManualProxy)
        mode |= kProxyManual;
    settings_.setInteger(context, kProxyModeId, int32_t(mode));
    const std::pair<int32_t, QLineEdit *> texts[] = {{kProxyHostId, proxyHost_}, {kProxyPortId, proxyPort_},
                                                     {kProxyUserId, proxyUser_}, {kLogFileId, logFile_},
                                                     {kTimeFormatId, timeFormat_}, {kDateFormatId, dateFormat_}};
    for (const auto &[id, edit] : texts) {
        const QString value = edit->text().trimmed();
        // The pointer belongs to value and ends with it, so setString has to take what it needs
        // during the call. An emptied field is passed as an empty string, not as null.
        settings_.setString(context, id, reinterpret_cast<const char16_t *>(value.utf16()));
    }
}

} // namespace zntui
