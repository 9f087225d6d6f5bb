// The open-from-the-web dialog, the list editor and the progress window's
// closing rules, offscreen.
#include "web_test_support.h"

#include "http_test_server.h"
#include "web/HttpSettings.h"
#include "web/TOpenFromWebForm.h"
#include "web/TQVListEditorForm.h"
#include "web/TUpdateCheckForm.h"
#include "web/WebHost.h"
#include "web/fileinfoextraclass.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

// Drives the dialogs from code instead of by hand: a test fills the widgets, calls the slot or
// accepts the form, then checks the result, the recorded message boxes and the settings object
// behind prgptr. The list editor test queues its edits before it opens the editor, and the
// auto-close test fetches from a local server and looks at the progress window afterwards.
// Settings and hooks are shared by the process, so the fixture sets them up and clears them around
// each test.
class WebDialogs : public testing::Test {
protected:
    void SetUp() override { setUpWebWorld(); }
    void TearDown() override
    {
        WebHost::finishOpenFromWeb = nullptr;
        tearDownWebWorld();
    }
};

TEST_F(WebDialogs, OkNeedsAUrlAndCompletesIt)
{
    TOpenFromWebForm form;
    form.prepareToShow();
    // The first address offered is one the fetch opens: plain HTTP.
    EXPECT_EQ(form.URLCombo->currentText(), QString::fromUtf16(firstWebAddress()));
    EXPECT_TRUE(form.URLCombo->currentText().startsWith("http://"));
    EXPECT_EQ(form.AgentCombo->currentText().left(14), "Vandrel Lite (");
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);

    // Spaces alone count as no address: a box appears and the form isn't accepted.
    form.URLCombo->setEditText("   ");
    form.OKButtonClick();
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].instruction, "URL needed.");
    EXPECT_NE(form.result(), int(QDialog::Accepted));

    // The loop ends with the box unticked, so the credentials have to be switched on again below
    // before the request is built.
    for (const bool on : {true, false}) {
        form.UseCredentialsCheck->setChecked(on);
        EXPECT_EQ(form.UsernameCombo->isEnabled(), on);
        EXPECT_EQ(form.PasswordEdit->isEnabled(), on);
    }
    form.URLCombo->setEditText("pages.invalid/start");
    form.UseCredentialsCheck->setChecked(true);
    form.UsernameCombo->setEditText("ann");
    form.PasswordEdit->setText("never-stored");
    form.OKButtonClick();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(form.URLCombo->currentText(), "http://pages.invalid/start");
    std::unique_ptr<fileinfoextraclass> record(form.BuildRequest());
    EXPECT_EQ(record->url.toQString(), "http://pages.invalid/start");
    ASSERT_TRUE(record->auth);
    EXPECT_EQ(record->auth->password.toQString(), "never-stored");
    EXPECT_TRUE(record->requestFlags & fileinfoextraclass::SendCredentials);
    // The password travels in the request's auth, but the settings' password list stays empty.
    EXPECT_EQ(prgptr->iface->passwords.count, 0u);
    EXPECT_TRUE(prgptr->iface->Flags40 & 0x80000u);
}

TEST_F(WebDialogs, TheListEditorShowsPairsAndSaysWhetherTheyChanged)
{
    TQVListEditorForm *slot = nullptr;
    QWidget owner;
    QString text = "a=1&b=two%20words";
    // Queued before editList because that call returns only once the editor is closed. The lambda
    // holds slot by reference, still null here, and reads it when the editor's event loop runs.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(slot->memo()->toPlainText(), "a=1\nb=two words");
        slot->accept();
    });
    EXPECT_FALSE(editList(&owner, slot, text));
    EXPECT_EQ(text, "a=1&b=two%20words");
    QTimer::singleShot(0, [&] {
        // The memo gets J, two backslashes, then r. The pair is the editor's escape for one
        // backslash, so it is stored as %5C, while the space and & become %20 and %26.
        slot->memo()->setPlainText("a=1\nb=two words\nname=J\\\\r & co");
        slot->accept();
    });
    EXPECT_TRUE(editList(&owner, slot, text));
    EXPECT_EQ(text, "a=1&b=two%20words&name=J%5Cr%20%26%20co");
    QTimer::singleShot(0, [&] {
        slot->memo()->clear();
        slot->accept();
    });
    EXPECT_TRUE(editList(&owner, slot, text));
    EXPECT_EQ(text, "(none)");
}

TEST_F(WebDialogs, AutoCloseClosesOnlyAfterSuccess)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &request) {
        if (request.target == "/missing")
            return HttpTestReply::page(404, "Not Found", "text/html", "<p>gone</p>");
        return HttpTestReply::page(200, "OK", "text/html", "<p>here</p>");
    });
    // With a finish that does nothing the received file stays on disk, so the loop removes it
    // itself.
    WebHost::finishOpenFromWeb = [](fileinfoextraclass *) {};
    prgptr->iface->Flags4 |= 0x8;
    for (const char *path : {"/here", "/missing"}) {
        SCOPED_TRACE(path);
        fileinfoextraclass record;
        record.url = StrStoreW(server.url(path).toStdU16String().c_str());
        ASSERT_EQ(record.Fetch(), 0);
        // A return of 0 from Fetch means started, not finished. The record has to stay alive until
        // Done is set.
        ASSERT_TRUE(waitFor([&] { return bool(record.flags & fileinfoextraclass::Done); }, 5000));
        ASSERT_TRUE(record.progressForm);
        EXPECT_EQ(record.progressForm->isVisible(), record.result < 0);
        EXPECT_TRUE(record.progressForm->mainLabel()->text().endsWith(" DONE"));
        QFile::remove(record.receivePath.toQString());
    }
}

} // namespace
