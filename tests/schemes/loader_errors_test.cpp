// Every fault a scheme document can have fails the load with its own text;
// one small bad document per message.
#include "scheme_test_util.h"
#include "schemes/ParserErrors.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

// Joins a path below the fixture root, which may have several parts such as "errors/syntax", and
// turns it into the QString that the parser's folder setters take.
QString dir(const char *sub) { return QString::fromStdString((schemeFixtures() / sub).string()); }

// What one load attempt came to: the class name of the error and its text, or "none" and an empty
// message when nothing was thrown.
struct Failure {
    std::string kind;
    QString message;
};

// Each call builds its own parser, so no table row inherits state from the row before. The two
// folders are passed separately, which lets a test pair a broken document on one side with a good
// one on the other. An exception outside the ELMDEditParserError family is not caught here and
// ends the calling test.
Failure loadFailure(const QString &syntax, const QString &color, const QString &syntaxDir, const QString &colorDir)
{
    TParserImpl p;
    p.SetSchemesDir(syntaxDir);
    p.SetAttrsDir(colorDir);
    try {
        p.LoadSchemeDoc(syntax, color);
    } catch (const ELMDEditParserError &e) {
        // A non-fatal check, so the error is still returned and the caller can compare it even
        // when the parser wrongly reports a scheme.
        EXPECT_FALSE(p.SchemeLoaded());
        return {e.className(), e.message()};
    }
    // No error class is called "none", so a bad document that loads after all fails the caller's
    // comparison of kind.
    return {"none", QString()};
}

} // namespace

TEST(SchemeLoadErrors, EachSyntaxFaultHasItsMessage)
{
    // The file column is the scheme name handed to the parser, which is also the file's base name:
    // "EmptyToken" is read from EmptyToken.xml. The message column is a fragment, not the whole
    // text. Rows that stop after "error: " or "Original message: " leave the wording that follows
    // unchecked.
    struct Case {
        const char *file;
        const char *message;
    } cases[] = {
        {"Missing", "Error EFOpenError on loading syntax scheme contents. Original message: Cannot open file"},
        {"NotXml", "Error EXmlParseError on loading syntax scheme contents. Original message: "},
        {"NoSchemeList", "Document should have SchemeList element!"},
        {"EmptyRoot", "SchemeList element in document should have non-empty 'root' attribute!"},
        {"AliasNoName", "Attribute 'name' of node <Token> should exist and be non-empty"},
        {"AliasDuplicate", "Attribute 'name' of node <Token> or <TokenAlias> should be unique. Found duplicate: Comment"},
        {"RootMissing", "Can't find root Scheme element with name 'Main' in document!"},
        {"ChainMissing", "Can't find chain block by name 'ChainMissing.Main.nowhere'"},
        {"SchemeNoName", "Scheme has no name!"},
        {"EmptyInherit", "Empty 'inherit' attribute! Should be valid scheme reference!"},
        {"RefNoDocument", "Scheme reference <.Lost> does not have corresponding document"},
        {"RefMissing", "Can't find referrent scheme for name 'RefMissing.NoSuchScheme'!"},
        {"Cyclic", "Cyclic reference in inherit chain! ==> Chain: A -> B -> A"},
        {"EmptyKeyword", "Empty 'Keyword' node!"},
        {"EmptyKeywords", "Empty keywords list in 'Keywords' node!"},
        {"RegexEmpty", "Regex attribute 'regex' and node text is empty in regex node 'Regex'"},
        {"BlockStartEmpty", "Regex subnode 'Start' is empty in node 'RegexBlock'"},
        {"BlockNoEnd", "Regex attribute 'end' is empty in node 'RegexBlock'"},
        {"RegexTextBad", "Error in regex node text in regex node 'Regex': regex: a(b, error: "},
        {"BlockChildBad", "Error in 'End' subnode in RegexBlock node: regex: [z, error: "},
        {"RegexAttrBad", "Error in 'regex' attribute in Regex node: regex: x), error: "},
        {"EmptyToken", "Token attribute 'token2' should be valid token reference!"},
        {"InnerAndToken", "Regex node can't contain both 'innerScheme' and 'token' attributes!"},
        {"BlockNoInner", "innerScheme should be set and be valid scheme reference!"},
        {"InnerGroupRange", "innerContentGroup should be < 2 (start regex sub-expressions count)!"},
        {"ChainNoName", "Chain block should have unique name in scheme"},
        {"StartGroupUsed", "startGroupUsed should be >=0  and < (regex groups count: 1)"},
        {"EndGroupUsed", "endGroupUsed should be >=0  and < (regex groups count: 2)"},
        {"MalformedCode", "Malformed int-code name: :begin"},
        {"IntRange", "Int attribute minLines should be in range (0 given instead): [1, 2147483647]"},
        {"IntMalformed", "Malformed int attribute priority"},
        {"BoolMalformed", "Malformed boolean attribute allIgnoreCase. 0/1 of \"true\"/\"false\" required"},
    };
    for (const Case &c : cases) {
        // The colour side is the good "default" document from the regular folder, so the fault has
        // to come from the syntax document named in the row.
        Failure f = loadFailure(QString::fromLatin1(c.file), QStringLiteral("default"), dir("errors/syntax"), dir("color"));
        EXPECT_EQ(f.kind, "ELMDSyntaxSchemeLoadError") << c.file;
        // Searching for a fragment is needed because a message may carry a heading before the
        // fault and the current document, scheme and rule after it. The file name is streamed so
        // that a failure tells which row it belongs to; the loop then goes on with the next row.
        EXPECT_TRUE(f.message.contains(QString::fromUtf8(c.message))) << c.file << "\n" << f.message.toStdString();
    }
}

TEST(SchemeLoadErrors, EachColorFaultHasItsMessage)
{
    // Same columns as the syntax table. The NoRoot fragment ends at "Attributes document: ", so
    // whatever is printed after that label is not compared.
    struct Case {
        const char *file;
        const char *message;
    } cases[] = {
        {"Missing", "Error EFOpenError on loading color scheme contents. Original message: Cannot open file"},
        {"NotXml", "Error EXmlParseError on loading color scheme contents. Original message: "},
        {"NoRoot", "Can't find root <Attributes> node.\r\nAttributes document: "},
        {"Duplicate", "Attribute 'name' of node <Token> or <TokenAlias> should be unique. Found duplicate: comment"},
        {"TokenNoName", "<Token> node reading error: <Token> node should have 'name' attribute"},
        {"BadColor", "<Token> node reading error: Invalid color format for attribute 'textColor'"},
        {"BadBackground", "<Token> node reading error: Invalid color format for attribute 'backgroundColor'"},
        {"BadFontStyle", "<Token> node reading error: Invalid 'fontStyle' attribute value: heavy"},
    };
    for (const Case &c : cases) {
        // The sides are swapped here: the JavaScript syntax document is good and the colour
        // document is broken, and the error class expected below changes with it.
        Failure f = loadFailure(QStringLiteral("JavaScript"), QString::fromLatin1(c.file), dir("syntax"), dir("errors/color"));
        EXPECT_EQ(f.kind, "ELMDColorSchemeLoadError") << c.file;
        EXPECT_TRUE(f.message.contains(QString::fromUtf8(c.message))) << c.file << "\n" << f.message.toStdString();
    }
}

TEST(SchemeLoadErrors, LayoutsNameTheDocumentSchemeAndRule)
{
    // The fault in EmptyToken sits in a rule inside a scheme, so its message has the long layout:
    // heading, fault, document with path, scheme name, then the source of the rule.
    Failure f = loadFailure(QStringLiteral("EmptyToken"), QStringLiteral("default"), dir("errors/syntax"), dir("color"));
    const QString path = dir("errors/syntax") + QStringLiteral("/EmptyToken.xml");
    // The comparison stops at "<Regex", leaving the exact print of the rule open. The closing
    // dashes are checked separately below.
    EXPECT_TRUE(f.message.startsWith(QStringLiteral("Scheme loading error: \r\nToken attribute 'token2' should be valid token "
                                                    "reference!\r\n--------Current document: EmptyToken, ")
                                     + path + QStringLiteral("\r\nCurrent scheme name: EmptyToken.Main\r\nCurrent rule code: \r\n--------<Regex")))
        << f.message.toStdString();
    EXPECT_TRUE(f.message.endsWith(QStringLiteral("\r\n--------")));

    // NoSchemeList fails before there is a scheme or rule to name, so this layout has another
    // heading and ends with the document's path. With nothing variable left in it, the message is
    // compared whole.
    Failure d = loadFailure(QStringLiteral("NoSchemeList"), QStringLiteral("default"), dir("errors/syntax"), dir("color"));
    EXPECT_EQ(d.message, QStringLiteral("Schemes document loading error: \r\nDocument should have SchemeList element!\r\n"
                                        "--------Current document: NoSchemeList, ")
                             + dir("errors/syntax") + QStringLiteral("/NoSchemeList.xml"));
}

TEST(SchemeLoadErrors, LoaderErrorsAndUnsafeNames)
{
    TParserImpl p;
    // The syntax loader throws while the colour loader returns a good document, so the error can
    // come from the syntax side alone.
    p.SetSchemeLoaders(
        [](const QString &name) -> QByteArray {
            throw ELMDEditDocumentError(QStringLiteral("Can't find syntax scheme by name: ") + name);
        },
        [](const QString &) -> QByteArray {
            return QByteArray::fromStdString(vandrel::test::readBytes(schemeFixtures() / "color" / "default.xml"));
        });
    try {
        p.LoadSchemeDoc(QStringLiteral("Nope"), QStringLiteral("default"));
        // FAIL() returns from the test at once, so the check on the unloadable name further down
        // is not reached if this load succeeds.
        FAIL();
    } catch (const ELMDSyntaxSchemeLoadError &e) {
        // The loader's exception is not passed through as it is: its class name and text are
        // wrapped in a syntax load error. The whole text is compared, which also shows that no
        // document or scheme lines are added.
        EXPECT_EQ(e.message(), QStringLiteral("Error ELMDEditDocumentError on loading syntax scheme contents. Original "
                                              "message: Can't find syntax scheme by name: Nope"));
    }
    // without loaders a name never leaves the schemes folder
    Failure f = loadFailure(QStringLiteral("../syntax/HTML"), QStringLiteral("default"), dir("errors/syntax"), dir("color"));
    EXPECT_TRUE(f.message.contains(QStringLiteral("Not a plain scheme name")));
}

TEST(SchemeLoadErrors, DocumentsNestedDeepAreRefusedBeforeTheyAreRead)
{
    // Tens of thousands of open elements took the XML reader minutes.
    QByteArray deep = "<?xml version=\"1.0\"?>\n<SchemeList root=\"Main\">\n";
    for (int i = 0; i < 100000; ++i)
        deep += "<S ot=\"Main\">";
    const QByteArray color = QByteArray::fromStdString(vandrel::test::readBytes(schemeFixtures() / "color" / "default.xml"));
    // The first pass nests the syntax document, the second the colour document. In the second the
    // syntax loader returns an empty array, and the depth message is still expected, so the colour
    // document has to be refused before the empty one raises a fault of its own.
    for (const bool deepSyntax : {true, false}) {
        TParserImpl p;
        // The loaders capture by reference; deepSyntax, deep and color all outlive p, which is
        // destroyed at the end of each pass.
        p.SetSchemeLoaders([&](const QString &) { return deepSyntax ? deep : QByteArray(); },
                           [&](const QString &) { return deepSyntax ? color : deep; });
        try {
            p.LoadSchemeDoc(QStringLiteral("Deep"), QStringLiteral("default"));
            FAIL();
        } catch (const ELMDEditParserError &e) {
            // Both passes share this check, which is why the base class is caught. The text would
            // also be malformed at its end, so the message proves that the depth limit stopped the
            // load and not the missing end tags. The column is left open.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Original message: Elements are nested more than 256 levels "
                                                            "deep (line 3, column ")))
                << e.message().toStdString();
        }
        EXPECT_FALSE(p.SchemeLoaded());
    }
}

TEST(SchemeLoadErrors, ABrokenDocumentLeavesOtherParsersLoading)
{
    // This load fails in a parser of its own that is gone when the call returns. The load of CSS
    // in a new parser afterwards would show any damage left in state shared between parsers.
    Failure f = loadFailure(QStringLiteral("Cyclic"), QStringLiteral("default"), dir("errors/syntax"), dir("color"));
    EXPECT_EQ(f.kind, "ELMDSyntaxSchemeLoadError");
    TParserImpl p;
    useFixtureSchemes(p);
    p.LoadSchemeDoc(QStringLiteral("CSS"), QStringLiteral("default"));
    EXPECT_TRUE(p.SchemeLoaded());
    // a failed load on a loaded parser leaves it unloaded, and a later load works
    p.SetSchemesDir(dir("errors/syntax"));
    // Only the syntax folder was changed, so the colour scheme is still found and the cycle is
    // what fails.
    EXPECT_THROW(p.LoadSchemeDoc(QStringLiteral("Cyclic"), QStringLiteral("default")), ELMDSyntaxSchemeLoadError);
    EXPECT_FALSE(p.SchemeLoaded());
    // The syntax folder still points at the broken documents, so the fixture setup has to be
    // repeated before HTML can load.
    useFixtureSchemes(p);
    p.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    EXPECT_TRUE(p.SchemeLoaded());
}
