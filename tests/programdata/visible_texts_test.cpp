// The words a Linux user must not read: "registry", "DLL", "Internet
// Explorer", "Notepad" and "ZNT" (the product is Vandrel). Every text the
// user reads is looked at: the program's texts in its sources (menus,
// toolbars, boxes, options pages, status texts: every string literal that
// holds a blank, adjacent literals joined, comments left out) and the files
// laid into the program folder (help pages, tips, inserter menus,
// templates). A text that holds one of the words fails the test unless it
// is on the short list below, with its reason. Names that hold no blank
// (identifiers, keys, file names) are not texts a user reads.
#include "test_env.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QRegularExpression kWords(QStringLiteral("(?<![a-z])(registry|dll|internet explorer|notepad|znt)(?![a-z])"),
                                QRegularExpression::CaseInsensitiveOption);

struct Allowed {
    const char *text;   // a regular expression the whole text matches
    const char *reason;
};

constexpr Allowed kAllowed[] = {
    {R"(SOFTWARE\\\\(Wow6432Node\\\\)?Microsoft\\\\Internet Explorer\\\\View Source Editor(\\\\Editor Name)?)",
     "keys of the settings store that hold the source viewer; never shown"},
    {"ZNT Editor Message Window",
     "the message window's default name, an identifier that the -msgwindow start-up switch replaces; the "
     "program-information report gives it as such"},
};

bool allowed(const QString &text)
{
    for (const Allowed &row : kAllowed)
        if (QRegularExpression(QStringLiteral("^(?:%1)$").arg(QString::fromLatin1(row.text))).match(text).hasMatch())
            return true;
    return false;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The string literals of a C++ source that hold a blank, each run of
// adjacent literals joined into one text.
QStringList sourceTexts(QString source)
{
    static const QRegularExpression runs(QStringLiteral(R"re(((?:u?"(?:[^"\\\n]|\\.)*"\s*)+))re"));
    static const QRegularExpression literal(QStringLiteral(R"re(u?"((?:[^"\\\n]|\\.)*)")re"));
    // Comments go first, but not a "//" inside a literal ("https://...").
    source.replace(QRegularExpression(QStringLiteral(R"re((u?"(?:[^"\\\n]|\\.)*")|//[^\n]*|/\*.*?\*/)re"),
                                      QRegularExpression::DotMatchesEverythingOption),
                   QStringLiteral("\\1"));
    QStringList texts;
    for (auto it = runs.globalMatch(source); it.hasNext();) {
        QString text;
        for (auto part = literal.globalMatch(it.next().captured(1)); part.hasNext();)
            text += part.next().captured(1);
        if (text.contains(QLatin1Char(' ')))
            texts << text;
    }
    return texts;
}

} // namespace

TEST(VisibleTexts, NoneNamesWhatALinuxUserCannotFind)
{
    const QString top = QString::fromStdString(vandrel::test::sourceDir().string());
    QStringList found;
    const QStringList sourceFolders = {"app", "core", "documents", "editing", "engine", "mainwindow", "platform", "web",
                                       "validator/ui"};
    QStringList sources;
    for (const QString &folder : sourceFolders)
        for (QDirIterator it(top + u'/' + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            sources << it.next();
    // The engine's own windows and help.
    for (const char *file : {"validator/src/Dialogs.cpp", "validator/src/Exports.cpp", "validator/src/Jobs.cpp"})
        sources << top + u'/' + QLatin1String(file);
    ASSERT_GT(sources.size(), 100);
    for (const QString &path : sources)
        for (const QString &text : sourceTexts(readText(path)))
            if (kWords.match(text).hasMatch() && !allowed(text))
                found << path.mid(top.size() + 1) + QStringLiteral(": ") + text;

    // What the build lays into the program folder: help pages (their text,
    // tags left out), tips, inserter menus and templates.
    int files = 0;
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    for (QDirIterator it(top + QStringLiteral("/programdata"), {"*.htm", "*.txt"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        ++files;
        const QStringList lines = readText(path).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString text = QString(lines[i]).remove(tags).trimmed();
            if (kWords.match(text).hasMatch() && !allowed(text))
                found << QStringLiteral("%1:%2: %3").arg(path.mid(top.size() + 1)).arg(i + 1).arg(text);
        }
    }
    EXPECT_GT(files, 20);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The scan itself: it sees texts split over several literals, and leaves
// names, comments and the short list alone.
TEST(VisibleTexts, TheScanFindsTheWordsInTexts)
{
    const QString source = QStringLiteral(
        "// Reads the registry.\n"
        "box(u\"Changes were written to the \"\n"
        "    u\"registry.\", u\"Vandrel: Done\");\n"
        "open(u\"SOFTWARE\\\\Microsoft\\\\Internet Explorer\\\\View Source Editor\");\n"
        "load(\"zntvalidatorliteV150.so\"); see(\"https://example.org/ a\");\n"
        "say(u\"Use Notepad now\"); /* a DLL */\n");
    QStringList hits;
    for (const QString &text : sourceTexts(source))
        if (kWords.match(text).hasMatch() && !allowed(text))
            hits << text;
    EXPECT_EQ(hits, QStringList({"Changes were written to the registry.", "Use Notepad now"}));
}
