// How an editor document drives its parser: scheme names checked against its
// collections, a failed load forgetting its name, the line-length limit and
// text changes passed on.
#include "schemes/ParserDocument.h"
#include "schemes/ParserErrors.h"
#include "scheme_test_util.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

// The collections the master document gets at start.
const SchemeCollections &master()
{
    // Built once, at the first call, and shared by the tests as a constant; Document copies it, so
    // a test may change its own collections. The parser list has to be filled first, because the
    // collections are made from it.
    static const SchemeCollections collections = [] {
        ParserList list;
        initDefaultParsers(&list, QString::fromStdString(programDir().string()));
        SchemeCollections c;
        loadSchemesIntoDocument(&list, &c);
        return c;
    }();
    return collections;
}

const char kPage[] = "<html>\n<body>\n<p>one</p>\n<script>\nvar a = 1;\n</script>\n</body>\n</html>\n";

// An editor document with a text attached and its view hooks counted. The hooks capture this, so
// an object has to stay where it was built.
struct Document {
    ParserDocument doc;
    U16TextSource text{u16(kPage)};
    int before = 0;
    int after = 0;

    explicit Document(const SchemeCollections &from = master())
    {
        // The collections go in before a test sets any name, since names are looked up in them.
        doc.collections() = from;
        doc.setTextSource(&text);
        doc.viewsBeforeChange = [this] { ++before; };
        doc.viewsAfterChange = [this] { ++after; };
    }
    TParserImpl &impl() { return doc.parser().impl(); }
};

} // namespace

TEST(ParserDocument, NoSchemeUntilBothNamesAreSet)
{
    Document d;
    d.doc.setColorSchemeName(QStringLiteral("default"));
    EXPECT_FALSE(d.doc.parser().Loaded());
    for (int line = 0; line < d.text.lineCount(); ++line)
        EXPECT_FALSE(d.doc.parser().IsFoldStart(line)) << line;
    // Without a scheme a line can still be fetched, but it has no tokens. The assertion is fatal
    // because the next line dereferences the pointer.
    ASSERT_NE(d.doc.parser().GetParsedLine(0), nullptr);
    EXPECT_EQ(d.doc.parser().GetParsedLine(0)->TokenCount(), 0);

    d.doc.setSyntaxSchemeName(QStringLiteral("HTML"));
    EXPECT_TRUE(d.doc.parser().Loaded());
    EXPECT_TRUE(d.doc.parser().IsFoldStart(0));
    // One pair of calls for each name set: the colour name counted although it could not load
    // anything yet.
    EXPECT_EQ(d.before, 2);
    EXPECT_EQ(d.after, 2);

    // The same name again changes nothing; an empty name unloads.
    d.doc.setSyntaxSchemeName(QStringLiteral("HTML"));
    EXPECT_EQ(d.before, 2);
    d.doc.setSyntaxSchemeName(QString());
    EXPECT_FALSE(d.doc.parser().Loaded());
    EXPECT_EQ(d.after, 3);
}

TEST(ParserDocument, UnregisteredNameIsRefusedAndKeepsTheScheme)
{
    Document d;
    d.doc.setColorSchemeName(QStringLiteral("default"));
    d.doc.setSyntaxSchemeName(QStringLiteral("CSS"));
    ASSERT_TRUE(d.doc.parser().Loaded());
    const int told = d.before;
    // Both setters have the same signature, so their member pointers fit in one list and share the
    // checks.
    for (auto [setter, name, message] :
         {std::tuple{&ParserDocument::setSyntaxSchemeName, "Ruby", "Can't find syntax scheme by name: Ruby"},
          std::tuple{&ParserDocument::setColorSchemeName, "night", "Can't find color scheme by name: night"}}) {
        try {
            (d.doc.*setter)(QString::fromLatin1(name));
            ADD_FAILURE() << name << " accepted";
        } catch (const ELMDEditDocumentError &e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    EXPECT_EQ(d.doc.syntaxSchemeName(), QStringLiteral("CSS"));
    EXPECT_EQ(d.doc.colorSchemeName(), QStringLiteral("default"));
    EXPECT_TRUE(d.doc.parser().Loaded());
    // The views were not told, so the name is refused before the change begins.
    EXPECT_EQ(d.before, told);
}

TEST(ParserDocument, FailedLoadForgetsThatName)
{
    // HTML refers to other documents (PHP, JavaScript, ...), which this
    // document lacks.
    SchemeCollections partial;
    // Only HTML is copied from the master collections, so its own name is accepted and the load
    // then fails on a document it refers to.
    for (const char *name : {"HTML"}) {
        SchemeCollection::Item *item = partial.syntaxSchemes.Add();
        item->Name = QString::fromLatin1(name);
        item->Scheme = master().syntaxSchemes.find(item->Name)->Scheme;
    }
    *partial.colorSchemes.Add() = *master().colorSchemes.find(QStringLiteral("default"));
    SchemeCollection::Item *broken = partial.colorSchemes.Add();
    broken->Name = QStringLiteral("broken");
    // A cut-off document under a registered name: the lookup succeeds and the failure comes from
    // reading it.
    broken->Scheme = QByteArrayLiteral("<Attributes><Token");

    Document d(partial);
    d.doc.setColorSchemeName(QStringLiteral("default"));
    try {
        d.doc.setSyntaxSchemeName(QStringLiteral("HTML"));
        ADD_FAILURE() << "HTML loaded without the documents it refers to";
    } catch (const ELMDSyntaxSchemeLoadError &e) {
        const QString text = e.message();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Error "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("on loading syntax scheme contents. Original message: ")))
            << text.toStdString();
        // The missing name is left out of the check, so it does not matter which referred document
        // is asked for first.
        EXPECT_TRUE(text.contains(QStringLiteral("Original message: Can't find syntax scheme by name: ")))
            << text.toStdString();
    }
    // Unlike an unregistered name, which leaves the old one standing, a name whose load fails is
    // cleared. The other name stays.
    EXPECT_EQ(d.doc.syntaxSchemeName(), QString());
    EXPECT_EQ(d.doc.colorSchemeName(), QStringLiteral("default"));
    EXPECT_FALSE(d.doc.parser().Loaded());
    // The after hook has to run even when the load throws, or the views would be left waiting
    // inside a change.
    EXPECT_EQ(d.before, d.after);

    // A colour scheme that does not load is forgotten in turn.
    Document c;
    // The syntax collections stay complete here, so the broken colour scheme is the one thing that
    // can fail. The names are set in the opposite order, which makes the colour setter start the
    // load.
    c.doc.collections().colorSchemes = partial.colorSchemes;
    c.doc.setSyntaxSchemeName(QStringLiteral("CSS"));
    EXPECT_THROW(c.doc.setColorSchemeName(QStringLiteral("broken")), ELMDColorSchemeLoadError);
    EXPECT_EQ(c.doc.colorSchemeName(), QString());
    EXPECT_EQ(c.doc.syntaxSchemeName(), QStringLiteral("CSS"));
    EXPECT_FALSE(c.doc.parser().Loaded());
}

TEST(ParserDocument, LimitAndTextChangesReachTheParser)
{
    Document d;
    d.doc.setColorSchemeName(QStringLiteral("default"));
    d.doc.setSyntaxSchemeName(QStringLiteral("HTML"));
    // Gives the parser valid lines to lose; without this the checks for dropped lines below would
    // hold from the start.
    d.doc.parser().EnsureLineParsed(7);
    ASSERT_GE(d.impl().LastValidLine(), 7);

    // The limit already set invalidates nothing and tells the views nothing
    // (they would colour the whole text again); a new one invalidates
    // everything.
    const int limit = d.doc.parser().MaxLineLengthToParse();
    const int told = d.before;
    d.doc.setMaxLineLengthToParse(limit);
    EXPECT_GE(d.impl().LastValidLine(), 7);
    EXPECT_EQ(d.before, told);
    EXPECT_EQ(d.after, told);
    d.doc.setMaxLineLengthToParse(2000);
    EXPECT_EQ(d.doc.parser().MaxLineLengthToParse(), 2000);
    // A negative last valid line means that no line is parsed.
    EXPECT_LT(d.impl().LastValidLine(), 0);
    EXPECT_EQ(d.after, told + 1);

    d.doc.parser().EnsureLineParsed(7);
    d.doc.textChanged(5, 0);
    EXPECT_LT(d.impl().LastValidLine(), 5);
    d.doc.parser().EnsureLineParsed(7);
    d.doc.textChanged(3, -1);
    EXPECT_LT(d.impl().LastValidLine(), 3);
    d.doc.parser().EnsureLineParsed(7);
    d.doc.textLoaded();
    EXPECT_LT(d.impl().LastValidLine(), 0);
}

TEST(ParserDocument, NewParserTakesTextLoadersAndSchemes)
{
    Document d;
    d.doc.setColorSchemeName(QStringLiteral("default"));
    d.doc.setSyntaxSchemeName(QStringLiteral("XML"));
    // The replaced parser is handed back to the caller, who then owns it. It must have let go of
    // the text, which now belongs to the new parser's work.
    std::unique_ptr<TLMDEditParser> old = d.doc.setParser(std::make_unique<TLMDEditParser>());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetDocument(), nullptr);
    EXPECT_EQ(d.doc.parser().GetDocument(), &d.text);
    // No name is set again here: the document loads the new parser from the names it already
    // holds.
    EXPECT_TRUE(d.doc.parser().Loaded());
    EXPECT_EQ(d.doc.syntaxSchemeName(), QStringLiteral("XML"));
}
