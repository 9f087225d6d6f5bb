/*
 * Collects the parts of a web request in a dialog: address, agent, POST data, language,
 * credentials and HTTP version. The constructor builds the controls and loads the remembered lists
 * into the shared interfaceclass object, but the combo boxes stay empty until prepareToShow()
 * copies the lists into them. OK normalises the URL, stores the entries and accepts;
 * BuildRequest() then turns the field contents into a request. The shared object is reached
 * through prgptr and may be absent, so code that uses it tests for null first.
 */
#include "web/TOpenFromWebForm.h"

#include "web/HttpSettings.h"
#include "web/TQVListEditorForm.h"
#include "web/fileinfoextraclass.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/ui/FormPlacement.h"
#include "core/prgclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineJobs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vandrel::web;

namespace {

// The progress window tests the same two bits of Flags4 under its own constants, so a change here
// must be made in TUpdateCheckForm.cpp too.
constexpr uint32_t kAutoCloseFlag4 = 0x8;
constexpr uint32_t kKeepOnTopFlag4 = 0x200000;

interfaceclass *iface()
{
    return prgptr ? prgptr->iface : nullptr;
}

QVRegistryExW *registry()
{
    return prgptr ? prgptr->globalConfig.registry : nullptr;
}

QComboBox *historyCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    // Text the user types is not added to the drop-down by Enter; entries come from the stored
    // lists through fill().
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(40);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// Replaces the entries with those of the list and selects the first one. Null items are skipped,
// so a combo index need not equal the list index.
void fill(QComboBox *combo, const StringArrayStoreW &list)
{
    combo->clear();
    for (uint32_t i = 0; i < list.extent(); ++i)
        if (const StringArrayStoreObject *item = list.at(i))
            combo->addItem(item->text.toQString());
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    if (combo->count() > 0)
        combo->setEditText(combo->itemText(0));
}

// An option item of the Options menu bound to one bit of a flag word.
void addOption(QMenu *menu, const QString &caption, uint32_t interfaceclass::*word, uint32_t bit)
{
    QAction *action = menu->addAction(caption);
    action->setCheckable(true);
    // The tick is read again each time the menu opens, because the bit can change elsewhere: the
    // progress window's auto-close box writes the same bit of Flags4.
    QObject::connect(menu, &QMenu::aboutToShow, action, [action, word, bit] {
        action->setChecked(iface() && ((iface()->*word) & bit));
    });
    // Uses triggered and not toggled, since setChecked() above can emit toggled but not triggered;
    // refreshing the tick thus writes nothing back. With bit 0x8 and a word of 0x9, switching off
    // gives 0x1 and switching on gives 0x9 again.
    QObject::connect(action, &QAction::triggered, action, [word, bit](bool on) {
        if (interfaceclass *i = iface())
            i->*word = on ? (i->*word | bit) : (i->*word & ~bit);
    });
}

} // namespace

TOpenFromWebForm::TOpenFromWebForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("OpenFromWebForm"));
    setWindowTitle(QStringLiteral("Open From the Web"));
    URLCombo = historyCombo(this, "URLCombo");
    AgentCombo = historyCombo(this, "AgentCombo");
    PostDataCombo = historyCombo(this, "PostDataCombo");
    LangCombo = historyCombo(this, "LangCombo");
    UsernameCombo = historyCombo(this, "UsernameCombo");
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    UseCredentialsCheck = new QCheckBox(QStringLiteral("U&se username and password (required for some requests)"), this);
    Http11Check = new QCheckBox(QStringLiteral("HTTP/1.1 request (otherwise HTTP/1.0)"), this);

    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto *agentHelp = new QToolButton(this);
    agentHelp->setText(QStringLiteral("?"));
    auto *langHelp = new QToolButton(this);
    langHelp->setText(QStringLiteral("?"));
    auto *postEdit = new QToolButton(this);
    postEdit->setText(QStringLiteral("..."));
    userLabel_ = label("&Username:", UsernameCombo);
    passwordLabel_ = label("&Password:", PasswordEdit);

    auto *grid = new QGridLayout;
    grid->addWidget(label("U&RL:", URLCombo), 0, 0);
    grid->addWidget(URLCombo, 0, 1, 1, 2);
    grid->addWidget(label("&Agent:", AgentCombo), 1, 0);
    grid->addWidget(AgentCombo, 1, 1);
    grid->addWidget(agentHelp, 1, 2);
    grid->addWidget(label("P&OST Data:", PostDataCombo), 2, 0);
    grid->addWidget(PostDataCombo, 2, 1);
    grid->addWidget(postEdit, 2, 2);
    grid->addWidget(label("&Lang:", LangCombo), 3, 0);
    grid->addWidget(LangCombo, 3, 1);
    grid->addWidget(langHelp, 3, 2);
    auto *note = new QLabel(QStringLiteral("If specified, sets the 'Accept-Language' header"), this);
    grid->addWidget(note, 4, 1, 1, 2);
    grid->addWidget(UseCredentialsCheck, 5, 0, 1, 3);
    grid->addWidget(userLabel_, 6, 0);
    grid->addWidget(UsernameCombo, 6, 1, 1, 2);
    grid->addWidget(passwordLabel_, 7, 0);
    grid->addWidget(PasswordEdit, 7, 1, 1, 2);
    grid->addWidget(Http11Check, 8, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    OptionsMenu = new QMenu(this);
    addOption(OptionsMenu, QStringLiteral("Close Progress Dialog When Done"), &interfaceclass::Flags4, kAutoCloseFlag4);
    addOption(OptionsMenu, QStringLiteral("Keep Progress Dialog on Top"), &interfaceclass::Flags4, kKeepOnTopFlag4);
    addOption(OptionsMenu, QStringLiteral("Enable Cookies"), &interfaceclass::Flags5, kEnableCookiesFlag5);
    addOption(OptionsMenu, QStringLiteral("Default to HTTP/1.1"), &interfaceclass::Flags4, kDefaultHttp11Flag4);
    OptionsMenu->addSeparator();
    connect(OptionsMenu->addAction(QStringLiteral("&Delete Stored Usernames and Passwords")), &QAction::triggered, this,
            [this] { DeletePasswordsClick(); });
    connect(OptionsMenu->addAction(QStringLiteral("Edit/View &Proxy Options")), &QAction::triggered, this,
            [this] { OpenValidatorOptions(this, 2); });
    connect(OptionsMenu->addAction(QStringLiteral("&Help")), &QAction::triggered, this, [this] {
        if (pfnZNTDisplayHelpW)
            pfnZNTDisplayHelpW(this, 35002, u"validate_a_url.htm", 0);
    });
    auto *options = new QPushButton(QStringLiteral("Optio&ns"), this);
    options->setMenu(OptionsMenu);
    auto *buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    OkButton->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(options);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    // OK goes to OKButtonClick() and not straight to accept(), so that an empty URL can keep the
    // dialog open.
    connect(OkButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(agentHelp, &QToolButton::clicked, this, [this] { AgentHelpClick(); });
    connect(langHelp, &QToolButton::clicked, this, [this] { LangHelpClick(); });
    connect(postEdit, &QToolButton::clicked, this, [this] { EditPostDataClick(); });
    // Connected before the saved state is applied below, so that ticking the box from code also
    // updates the credential fields.
    connect(UseCredentialsCheck, &QCheckBox::toggled, this, [this] { UpdateCredentialControls(); });

    if (interfaceclass *i = iface()) {
        loadOpenFromWebLists(*i, registry());
        UseCredentialsCheck->setChecked(i->Flags40 & kUseCredentialsFlag40);
        Http11Check->setChecked(i->Flags4 & kDefaultHttp11Flag4);
        // The placement is kept for this session only.
        vandrel::restoreFormPlacement(i->OpenFromWebFormPosition, this);
    }
}

TOpenFromWebForm::~TOpenFromWebForm()
{
    if (interfaceclass *i = iface())
        vandrel::saveFormPlacement(i->OpenFromWebFormPosition, this, 0);
}

// Must run before the dialog is shown, as nothing else fills all the combo boxes. It discards
// whatever was typed earlier. Without an interface object it returns early and the fields stay as
// they are.
void TOpenFromWebForm::prepareToShow()
{
    interfaceclass *i = iface();
    if (!i)
        return;
    // An empty address list gets a first entry, added to the list itself and not just to the combo
    // box, so that fill() has something to select.
    if (i->webAddresses.count == 0) {
        int index = -1;
        i->webAddresses.addStringEx2(firstWebAddress(), StringArrayStoreW::WideText, &index, 0);
    }
    fill(URLCombo, i->webAddresses);
    fill(AgentCombo, i->userAgents);
    fill(PostDataCombo, i->postData);
    fill(LangCombo, i->acceptLanguages);
    fill(UsernameCombo, i->userNames);
    // User names are offered again but the password is not; it has to be typed for each showing.
    PasswordEdit->clear();
    // Needed although toggled is connected: a box that starts unticked emits no signal, and the
    // fields would stay enabled.
    UpdateCredentialControls();
}

void TOpenFromWebForm::UpdateCredentialControls()
{
    const bool on = UseCredentialsCheck->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(UsernameCombo), static_cast<QWidget *>(PasswordEdit),
                       static_cast<QWidget *>(userLabel_), static_cast<QWidget *>(passwordLabel_)})
        w->setEnabled(on);
}

// Copies the fields as they stand, without trimming. User name and password are included even when
// the box is unticked, so useCredentials has to be checked before they are used.
OpenFromWebValues TOpenFromWebForm::values() const
{
    OpenFromWebValues v;
    v.url = URLCombo->currentText();
    v.agent = AgentCombo->currentText();
    v.postData = PostDataCombo->currentText();
    v.language = LangCombo->currentText();
    v.user = UsernameCombo->currentText();
    v.password = PasswordEdit->text();
    v.useCredentials = UseCredentialsCheck->isChecked();
    v.http11 = Http11Check->isChecked();
    return v;
}

void TOpenFromWebForm::OKButtonClick()
{
    // Trimming is only for the test, so a field of blanks counts as empty. The dialog stays open
    // with the focus on the URL.
    if (URLCombo->currentText().trimmed().isEmpty()) {
        vandrel::showTaskMessage(this, u"Please enter a URL.", u"Vandrel: Enter URL", vandrel::taskbox::StyleError,
                                 u"URL needed.", nullptr);
        URLCombo->setFocus();
        return;
    }
    // The normalised URL goes back into the field first, because values() reads the field both for
    // the stored lists and for BuildRequest() later.
    URLCombo->setEditText(normaliseWebUrl(URLCombo->currentText()));
    if (interfaceclass *i = iface()) {
        if (!rememberOpenFromWebValues(*i, registry(), values()))
            vandrel::showTaskMessage(this, u"addString() Error", u"Vandrel: Error", vandrel::taskbox::StyleError,
                                     u"Error!", nullptr);
        // Saved on OK only, so cancelling leaves the earlier choice in place. The flag items of
        // the Options menu differ: they write their bits at once.
        i->Flags40 = UseCredentialsCheck->isChecked() ? (i->Flags40 | kUseCredentialsFlag40)
                                                      : (i->Flags40 & ~kUseCredentialsFlag40);
    }
    accept();
}

// Call it after OK, when the URL has been normalised. Flags5 carries the cookie option from the
// menu; 0 is passed when there is no interface object.
fileinfoextraclass *TOpenFromWebForm::BuildRequest() const
{
    return buildRequest(values(), iface() ? iface()->Flags5 : 0);
}

void TOpenFromWebForm::AgentHelpClick()
{
    QVTDInfo info(this);
    info.setFooterInfo(u"If the web server doesn't care which agent is used (this is common), then the 'Agent' value "
                       u"should not matter. Use \"(not specified)\" to NOT set an agent.",
                       0);
    vandrel::showTaskMessage(this,
                             u"The 'Agent' value is sent as the request's 'User-Agent' header. It tells the server "
                             u"which browser is asking. Some servers return different pages for different agents, "
                             u"for example a mobile page for a phone's browser.\n\nExamples:\nMozilla/5.0 "
                             u"(compatible)\nMozilla/5.0 (Windows NT 6.3; WOW64; Trident/7.0; rv:11.0) like Gecko",
                             u"Vandrel: Agent Quick Help", vandrel::taskbox::StyleInformation,
                             u"About the 'Agent' header...", &info);
}

void TOpenFromWebForm::LangHelpClick()
{
    QVTDInfo info(this);
    info.setFooterInfo(u"If the web server doesn't care which language is accepted/requested (this is common), then "
                       u"the 'Accept-Language' value should not matter. Use \"(not specified)\" to NOT set a language.",
                       0);
    vandrel::showTaskMessage(this,
                             u"The 'Lang' value is sent as the request's 'Accept-Language' header. It tells the server "
                             u"which languages the reader prefers. Some servers return a page in that language.\n\n"
                             u"Examples:\nen\nen-us\nde\nfr, en;q=0.5",
                             u"Vandrel: Accept-Language Quick Help", vandrel::taskbox::StyleInformation,
                             u"About the 'Accept-Language' header...", &info);
}

// editList() changes text and returns true only when the user accepts a real change, so a
// cancelled or unchanged edit leaves the combo box alone. listEditor_ keeps the editor window for
// the next use.
void TOpenFromWebForm::EditPostDataClick()
{
    QString text = PostDataCombo->currentText();
    if (editList(this, listEditor_, text))
        PostDataCombo->setEditText(text);
}

void TOpenFromWebForm::DeletePasswordsClick()
{
    if (vandrel::showTaskMessage(this,
                                 u"Deleted usernames and passwords will no longer appear as choices in this dialog.",
                                 u"Vandrel: Delete Stored Entries?", vandrel::taskbox::StyleYesNoQuestion,
                                 u"Delete stored usernames and passwords?",
                                 nullptr) != vandrel::taskbox::Yes)
        return;
    DeleteOpenFromWebCredentials(this, 1, 1);
    if (interfaceclass *i = iface()) {
        // The lists in memory are emptied as well, or the old entries would still be offered. User
        // names are then read again from the registry, after the deletion, so the combo box shows
        // what is stored there now.
        i->userNames.deleteAll();
        i->passwords.deleteAll();
        if (registry())
            i->userNames.loadFromRegistry(registry(), HKEY_CURRENT_USER, vandrel::settings::kWebUserNamesKey, -1, 0);
        fill(UsernameCombo, i->userNames);
    }
    PasswordEdit->clear();
}
