// File associations against a temporary XDG tree: what adding writes, that
// removing leaves mimeapps.list exactly as it was (other applications,
// comments, unknown groups), and the questions and reports around them.
#include "test_env.h"

#include "core/FileAssociations.h"
#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vandrel::associations;
using vandrel::test::readBytes;
using vandrel::test::writeBytes;

namespace {

// The merge tests' expected texts and the last entry of kListFiles spell this id out by hand, so a
// change here has to be made there too.
const QString kId = QStringLiteral("vandrel-lite-edit.desktop");

// Keeps only the content and the instruction of a box; recordBox drops its title and flags.
struct Box {
    QString content;
    QString instruction;
};
// Global because the handler is a plain function pointer and cannot reach the fixture. SetUp
// empties it for each test; a test that counts boxes in several steps also clears it between them.
std::vector<Box> g_boxes;
// The answer every box gets. Yes lets a question pass, so a test that wants a refusal sets No
// before it makes the call.
int g_answer = vandrel::taskbox::Yes;

// Stands in for the box itself: it notes the texts and answers at once, so no test waits for a
// person.
int recordBox(void *, const char16_t *content, const char16_t *, unsigned, const char16_t *instruction, QVTDInfo *info)
{
    // The instruction can come as the argument or inside `info`; a non-empty one in `info` wins,
    // and with neither the recorded text is empty.
    QString shown = instruction ? QString::fromUtf16(instruction) : QString();
    if (info && !info->instruction.isEmpty())
        shown = info->instruction.toQString();
    g_boxes.push_back({QString::fromUtf16(content), shown});
    return g_answer;
}

// Each test begins with the places read again from the environment, no recorded calls or boxes,
// and Yes as the answer. Several tests assert that the list or the desktop file is absent, so they
// rely on a tree without leftovers.
class FileAssociationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // applicationFilePath() needs an application object. It is made once for the process and
        // never deleted, and argc and argv are static because QCoreApplication keeps referring to
        // them for as long as it lives.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "file_associations_test";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        places = Places::fromEnvironment();
        // The test's own executable serves as the program to register, because it surely exists;
        // addAssociations adds nothing for a missing one.
        program = QCoreApplication::applicationFilePath();
        // Notes each tool call and claims success, so no desktop database is really updated. One
        // argument gives "tool argument"; further ones would be joined with a bar.
        runner = [this](const QString &tool, const QStringList &arguments) {
            calls << tool + QLatin1Char(' ') + arguments.join(QLatin1Char('|'));
            return true;
        };
        g_boxes.clear();
        g_answer = vandrel::taskbox::Yes;
        vandrel::setMessageBoxHandler(&recordBox);
    }
    // The handler is process-wide, so it is taken out again and later code cannot end up in
    // recordBox.
    void TearDown() override { vandrel::setMessageBoxHandler(nullptr); }

    std::string list() const { return readBytes(places.mimeappsList().toStdString()); }
    void writeList(const std::string &bytes) const
    {
        // A fresh tree may have no configuration folder yet, so it is made before the file is
        // written.
        QDir().mkpath(places.configHome);
        writeBytes(places.mimeappsList().toStdString(), bytes);
    }

    Places places;
    QString program;
    QStringList calls;
    ToolRunner runner;
};

// mimeapps.list texts that adding and then removing must give back byte for
// byte.
const char *const kListFiles[] = {
    "",
    "[Default Applications]\ntext/html=firefox-esr.desktop\n",
    "# written by hand\n[Added Associations]\ntext/html=firefox-esr.desktop;chromium.desktop;\n"
    "# keep this\ntext/css=code.desktop;\n\n[Removed Associations]\ntext/plain=gedit.desktop;\n"
    "\n[X-Unknown Group]\nanything=goes here\n",
    "[Added Associations]\ntext/html=firefox-esr.desktop",
    "[Added Associations]\ntext/html=\napplication/x-php = kate.desktop ; \n",
    "[Default Applications]\ntext/plain=gedit.desktop",
    "[Added Associations]\ntext/html=vandrel-lite-edit.desktop;other.desktop;\n",
};

// Works on text alone, with no files: the merge must be reversible from the record that adding
// fills in.
TEST(MimeappsMerge, AddThenRemoveGivesTheTextBack)
{
    // The types overlap with the lists only in part, so one pass both extends existing keys and
    // creates new ones. For the second text, for example, the whole group has to be created, since
    // text/html there stands under another group.
    const QStringList types{QStringLiteral("text/html"), QStringLiteral("text/css"),
                            QStringLiteral("application/x-php"), QStringLiteral("text/plain")};
    for (const char *original : kListFiles) {
        SCOPED_TRACE(original);
        // A new record for each text, passed to both calls: it tells removal what adding did. In
        // the last text our id already stands under text/html, so removal must leave that entry
        // and take back only the others.
        MergeRecord record;
        const QString added = addToAddedAssociations(QString::fromUtf8(original), types, kId, record);
        EXPECT_TRUE(added.contains(QStringLiteral("[Added Associations]")));
        // Starts as the opposite of the expected answer, so the check passes only if the call sets
        // it.
        bool found = false;
        const QString removed = removeFromAddedAssociations(added, kId, record, found);
        EXPECT_TRUE(found);
        // Compared byte for byte, so a missing final newline, odd spaces around "=" and an empty
        // value must all come back as they were.
        EXPECT_EQ(removed.toStdString(), original);
    }
}

// The existing key keeps its first application and gets ours behind it; the new key goes at the
// end of its group, before the blank line that parts it from the next.
TEST(MimeappsMerge, AddingKeepsOtherApplicationsAndPutsOursLast)
{
    MergeRecord record;
    const QString added = addToAddedAssociations(
        QStringLiteral("[Added Associations]\ntext/html=firefox-esr.desktop;\n\n[Other]\nx=1\n"),
        {QStringLiteral("text/html"), QStringLiteral("text/css")}, kId, record);
    EXPECT_EQ(added.toStdString(), "[Added Associations]\ntext/html=firefox-esr.desktop;vandrel-lite-edit.desktop;\n"
                                   "text/css=vandrel-lite-edit.desktop;\n\n[Other]\nx=1\n");
    // addedTo names each type that got our entry, while createdKeys names only those whose key was
    // not there before. Here text/html had its key, so only text/css is in both.
    EXPECT_EQ(record.addedTo, (QStringList{QStringLiteral("text/html"), QStringLiteral("text/css")}));
    EXPECT_EQ(record.createdKeys, QStringList{QStringLiteral("text/css")});
    EXPECT_FALSE(record.createdGroup);
}

// With nothing recorded, a later removal has nothing to take back, so an entry the user made
// stays.
TEST(MimeappsMerge, AnEntryAlreadyThereIsNeitherAddedNorRemoved)
{
    MergeRecord record;
    const QString original = QStringLiteral("[Added Associations]\ntext/html=vandrel-lite-edit.desktop;\n");
    const QString added = addToAddedAssociations(original, {QStringLiteral("text/html")}, kId, record);
    EXPECT_EQ(added, original);
    EXPECT_TRUE(record.addedTo.isEmpty());
}

// The record says our entry was added to text/html, but the text given to removal no longer has
// it. The text must come back unchanged and `found` must turn from true to false.
TEST(MimeappsMerge, AnEntryTakenAwayByHandIsReportedMissing)
{
    MergeRecord record;
    addToAddedAssociations(QString(), {QStringLiteral("text/html")}, kId, record);
    bool found = true;
    const QString edited = QStringLiteral("[Added Associations]\ntext/html=other.desktop;\n");
    EXPECT_EQ(removeFromAddedAssociations(edited, kId, record, found), edited);
    EXPECT_FALSE(found);
}

TEST(DesktopExec, ProgramIsQuotedAndEscaped)
{
    // Two layers of escaping add up. Quoting puts a backslash before a quote, backtick, dollar
    // sign or backslash, then the desktop file's string rules double each backslash: $HOME becomes
    // \$HOME and then \\$HOME, and one backslash ends as four. A percent sign is doubled because
    // it would otherwise start a field code such as %F.
    const struct {
        const char *program;
        // Raw strings, so the backslashes read here exactly as they stand in the desktop file.
        const char *exec;
    } cases[] = {
        {"/usr/bin/vandrel", R"("/usr/bin/vandrel" %F)"},
        {"/opt/my app/vandrel", R"("/opt/my app/vandrel" %F)"},
        {"/opt/100%/v", R"("/opt/100%%/v" %F)"},
        {"/opt/$HOME/`x`/v", R"("/opt/\\$HOME/\\`x\\`/v" %F)"},
        {"/opt/a\"b/v", R"("/opt/a\\"b/v" %F)"},
        {"/opt/back\\slash/v", R"("/opt/back\\\\slash/v" %F)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktopExecValue(QString::fromUtf8(c.program)).toStdString(), c.exec) << c.program;
}

TEST_F(FileAssociationsTest, AddWritesTheEntryThePackageAndTheList)
{
    const AddOutcome outcome = addAssociations(places, program, runner);
    EXPECT_FALSE(outcome.nothingAdded());
    EXPECT_TRUE(outcome.failedGroups.isEmpty());

    // The searched parts end with the newline, so a value with something extra behind it does not
    // match.
    const std::string desktop = readBytes(places.desktopFile().toStdString());
    EXPECT_NE(desktop.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(desktop.find("Name=Edit with Vandrel Lite\n"), std::string::npos);
    EXPECT_NE(desktop.find("NoDisplay=true\n"), std::string::npos);
    // The path is compared without escaping, so this holds only while the test is built in a
    // folder whose path has no character that desktopExecValue changes.
    EXPECT_NE(desktop.find("Exec=\"" + program.toStdString() + "\" %F\n"), std::string::npos);
    EXPECT_NE(desktop.find("MimeType=text/html;"), std::string::npos);

    // The extensions the desktop knows no type for get one of ours.
    const std::string package = readBytes(places.mimePackage().toStdString());
    for (const char *part : {"<mime-type type=\"text/x-shtmlfile\">", "<sub-class-of type=\"text/html\"/>",
                             "<comment>Server Parsed Hypertext Document</comment>", "<glob pattern=\"*.shtm\"/>",
                             "<mime-type type=\"text/x-cfmlfile\">", "<glob pattern=\"*.cfml\"/>",
                             "<glob pattern=\"*.htaccess\"/>", "<glob pattern=\".htaccess\"/>"})
        EXPECT_NE(package.find(part), std::string::npos) << part;
    // HTML is found under the standard text/html, so the package must not declare a type of ours
    // for it.
    EXPECT_EQ(package.find("text/x-htmlfile"), std::string::npos);

    // Our id stands directly after "=" only because the tree had no list before; with another
    // application present it would come last.
    const std::string merged = list();
    for (const char *line : {"text/html=vandrel-lite-edit.desktop;\n", "text/css=vandrel-lite-edit.desktop;\n",
                             "text/x-shtmlfile=vandrel-lite-edit.desktop;\n"})
        EXPECT_NE(merged.find(line), std::string::npos) << line;

    const QString mimeFolder = places.dataHome + QStringLiteral("/mime");
    const QString applications = places.dataHome + QStringLiteral("/applications");
    // The whole list is compared, so each tool must run exactly once, the MIME database first. The
    // tools get the folders and not the files written in them.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("update-mime-database ") + mimeFolder,
                                  QStringLiteral("update-desktop-database ") + applications}));
}

// The same texts as in the merge test, but through the real files and with the record kept between
// separate calls.
TEST_F(FileAssociationsTest, AddThenRemoveLeavesEveryListAsItWas)
{
    for (const char *original : kListFiles) {
        SCOPED_TRACE(original);
        // Only the list is written anew in each round; the rest of the tree carries over. The
        // checks at the end of the round therefore also guard the next one.
        writeList(original);
        ASSERT_FALSE(addAssociations(places, program, runner).nothingAdded());
        // Without this an add that wrote nothing would pass the comparison after removal.
        ASSERT_NE(list(), original);
        // A second add changes nothing that removal would not take back.
        ASSERT_FALSE(addAssociations(places, program, runner).nothingAdded());
        // The second add found our entries already there, so the record of the first must survive
        // it, or removal would leave them in the list.
        EXPECT_TRUE(removeAssociations(places, runner));
        EXPECT_EQ(list(), original);
        EXPECT_FALSE(QFileInfo::exists(places.desktopFile()));
        EXPECT_FALSE(QFileInfo::exists(places.mimePackage()));
    }
}

// Checks that the file exists and not what it holds, so an empty list left behind would fail here.
TEST_F(FileAssociationsTest, AListThatDidNotExistIsRemovedAgain)
{
    ASSERT_FALSE(QFileInfo::exists(places.mimeappsList()));
    ASSERT_FALSE(addAssociations(places, program, runner).nothingAdded());
    EXPECT_TRUE(QFileInfo::exists(places.mimeappsList()));
    EXPECT_TRUE(removeAssociations(places, runner));
    EXPECT_FALSE(QFileInfo::exists(places.mimeappsList()));
}

// Uses the text with comments and an unknown group. With nothing to undo, the database tools must
// not run either.
TEST_F(FileAssociationsTest, RemovingWhatWasNeverAddedFailsAndTouchesNothing)
{
    const std::string original = kListFiles[2];
    writeList(original);
    EXPECT_FALSE(removeAssociations(places, runner));
    EXPECT_EQ(list(), original);
    EXPECT_TRUE(calls.isEmpty());
}

// A missing program has its own flag in the outcome, apart from the failed groups.
TEST_F(FileAssociationsTest, AMissingProgramAddsNothing)
{
    const AddOutcome outcome = addAssociations(places, places.dataHome + QStringLiteral("/no-such-program"), runner);
    EXPECT_TRUE(outcome.programMissing);
    EXPECT_TRUE(outcome.nothingAdded());
    EXPECT_FALSE(QFileInfo::exists(places.desktopFile()));
    EXPECT_FALSE(QFileInfo::exists(places.mimeappsList()));
}

TEST_F(FileAssociationsTest, AnUnwritableListAddsNothingAndLeavesNothingBehind)
{
    // A folder blocks the write even for root, whom permission bits would not stop.
    QDir().mkpath(places.mimeappsList()); // a folder where the file should be
    const AddOutcome outcome = addAssociations(places, program, runner);
    EXPECT_TRUE(outcome.nothingAdded());
    // One list serves all groups, so its failure counts against each of them.
    EXPECT_EQ(outcome.failedGroups, errorGroups());
    EXPECT_FALSE(QFileInfo::exists(places.desktopFile()));
    EXPECT_FALSE(QFileInfo::exists(places.mimePackage()));
}

TEST_F(FileAssociationsTest, DefaultToolRunnerSkipsAMissingProgram)
{
    EXPECT_FALSE(runInstalledTool(QStringLiteral("no-such-tool-for-vandrel"), {QStringLiteral("x")}));
}

TEST_F(FileAssociationsTest, QuestionAnsweredNoChangesNothing)
{
    g_answer = vandrel::taskbox::No;
    // True although nothing was added: a No is not a failure. The single box is the question, so
    // no report may follow it.
    EXPECT_TRUE(AddFileAssociations(nullptr, true, true));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].instruction, QStringLiteral("Add file associations?"));
    EXPECT_TRUE(g_boxes[0].content.contains(
        QStringLiteral("'Add File Associations' on the File Associations page of the Editor Options")));
    EXPECT_FALSE(QFileInfo::exists(places.desktopFile()));
}

TEST_F(FileAssociationsTest, FailedGroupsAreEachReportedThenCounted)
{
    // The MIME package cannot be written: the groups of the extensions that
    // need a type of ours fail, the others are added.
    QDir().mkpath(places.mimePackage());
    // Still true, since some groups were added.
    EXPECT_TRUE(AddFileAssociations(nullptr, false, true));
    QStringList failed;
    // The question and the closing report are recorded too, so the errors are picked out by their
    // instruction.
    for (const Box &shown : g_boxes)
        if (shown.instruction == QStringLiteral("Error adding file associations."))
            failed << shown.content;
    EXPECT_EQ(failed, (QStringList{
                          QStringLiteral("An error occurred attempting to add the associations for txt files."),
                          QStringLiteral("An error occurred attempting to add the associations for cfm files."),
                          QStringLiteral("An error occurred attempting to add the associations for cfml files."),
                          QStringLiteral("An error occurred attempting to add the associations for shtml files."),
                          QStringLiteral("An error occurred attempting to add the associations for shtm files."),
                      }));
    ASSERT_FALSE(g_boxes.empty());
    // The closing box says success even after errors and gives their number in its note. The 5
    // there must match the list above, so another extension that needs its own type changes both.
    EXPECT_EQ(g_boxes.back().instruction, QStringLiteral("Success!"));
    EXPECT_TRUE(g_boxes.back().content.endsWith(
        QStringLiteral("NOTE: 5 errors occurred so not all associations may have been added successfully.")));
}

TEST_F(FileAssociationsTest, RemovalReportsSuccessOnlyAfterAnAdd)
{
    // Nothing was added in this tree, so removal fails and says so in one box.
    EXPECT_FALSE(RemoveFileAssociations(nullptr, true));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].instruction, QStringLiteral("Not all associations removed."));

    g_boxes.clear();
    ASSERT_TRUE(AddFileAssociations(nullptr, false, false));
    ASSERT_EQ(g_boxes.size(), 1u); // the question only
    g_boxes.clear();
    EXPECT_TRUE(RemoveFileAssociations(nullptr, true));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].instruction, QStringLiteral("Success!"));
}

} // namespace
