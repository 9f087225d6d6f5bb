// The scheme files shipped in programdata/ParserSchemes: each one checked for
// the faults that would stop it loading or leave text uncoloured, and the
// program folder holding the same bytes.
#include "scheme_checker.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QSet>
#include <stdexcept>

#include <set>

namespace vandrel::test {
namespace {

// Drives every ShippedSchemes test below. A scheme file added to the source folders needs a row
// here, or the listing test fails on it.
struct ShippedScheme {
    // Relative path with forward slashes. Its "color/" prefix is what marks a row as the colour
    // document; any other prefix is treated as a syntax scheme.
    const char *file;  // under ParserSchemes/
    // Kept separately because it can't be derived from the file name: Pascal.xml goes by "DELPHI"
    // and xml.xml by "XML". Lookups in the parser test match it case-sensitively.
    const char *name;  // the name it is registered under
};

// Every scheme file of the file-type table, colour scheme first.
const ShippedScheme kShipped[] = {
    {"color/default.xml", "default"},
    {"syntax/HTML.xml", "HTML"},
    {"syntax/JavaScript.xml", "JavaScript"},
    {"syntax/VB.xml", "VB"},
    {"syntax/PHP.xml", "PHP"},
    {"syntax/CSS.xml", "CSS"},
    {"syntax/C.xml", "C"},
    {"syntax/CPP.xml", "CPP"},
    {"syntax/Pascal.xml", "DELPHI"},
    {"syntax/DFM.xml", "DFM"},
    {"syntax/Lua.xml", "Lua"},
    {"syntax/Perl.xml", "Perl"},
    {"syntax/Python.xml", "Python"},
    {"syntax/Rexx.xml", "Rexx"},
    {"syntax/SQL.xml", "SQL"},
    {"syntax/TCL.xml", "TCL"},
    {"syntax/xml.xml", "XML"},
};

std::filesystem::path schemeSource() { return sourceDir() / "programdata" / "ParserSchemes"; }

// Reads the source tree, not the program folder, and keeps the order of kShipped, so the colour
// document comes first.
std::vector<SchemeDocument> shippedDocuments()
{
    std::vector<SchemeDocument> documents;
    for (const ShippedScheme &s : kShipped) {
        const std::filesystem::path path = schemeSource() / s.file;
        const std::string bytes = readBytes(path);
        // QByteArray copies the bytes here, so the document stays valid after the local string is
        // gone. The size is passed explicitly, so the text isn't cut at a zero byte. For
        // "color/default.xml" the last field becomes true, for "syntax/HTML.xml" false.
        documents.push_back({QString::fromUtf8(s.name), QString::fromStdString(path.string()),
                             QByteArray(bytes.data(), qsizetype(bytes.size())),
                             std::string(s.file).starts_with("color/")});
    }
    return documents;
}

// Serves both as failure message and as the text that the checker tests search. The newline after
// each fault keeps two faults from running together; no faults give an empty text.
std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    return text;
}

TEST(ShippedSchemes, EveryFileIsListedAndEveryListedFileExists)
{
    // Sets make the comparison independent of table order and directory order, and it works both
    // ways: an unlisted file and a row without a file both make them differ.
    std::set<std::string> listed, found;
    for (const ShippedScheme &s : kShipped)
        listed.insert(s.file);
    // Only the files directly in the two folders count, since the iterator doesn't descend, and
    // only those ending in exactly ".xml". The names are rebuilt as "syntax/HTML.xml" to match the
    // form used in the table.
    for (const char *folder : {"color", "syntax"})
        for (const auto &entry : std::filesystem::directory_iterator(schemeSource() / folder))
            if (entry.path().extension() == ".xml")
                found.insert(std::string(folder) + "/" + entry.path().filename().string());
    EXPECT_EQ(listed, found);
}

TEST(ShippedSchemes, LoadWithoutFaults)
{
    const std::vector<std::string> faults = checkSchemeDocuments(shippedDocuments());
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(ShippedSchemes, ProgramFolderHoldsTheSameBytes)
{
    for (const ShippedScheme &s : kShipped) {
        const std::filesystem::path laid = programDir() / "ParserSchemes" / s.file;
        // A missing file ends the test here, before its bytes are read; differing bytes only
        // record a failure, so the remaining files are still compared.
        ASSERT_TRUE(std::filesystem::exists(laid)) << laid;
        EXPECT_EQ("", firstDifference(readBytes(schemeSource() / s.file), readBytes(laid))) << s.file;
    }
}

// Through the scheme parser itself: every syntax scheme loads, and loading
// creates no token beyond the colour tokens and the files' aliases (a token
// reference that names nothing would silently leave text uncoloured).
TEST(ShippedSchemes, LoadThroughTheParserWithoutStrayTokens)
{
    // Filled completely before the first parser runs, because loading one scheme may ask for the
    // text of another listed later.
    std::map<QString, QByteArray> texts;
    // Holds lower-case names in two forms: colour tokens plain, as "comment", and aliases
    // qualified by their scheme, so an alias "open" in the HTML scheme becomes "html.open".
    QSet<QString> known;
    for (const ShippedScheme &s : kShipped) {
        const std::string bytes = readBytes(schemeSource() / s.file);
        const QByteArray text(bytes.data(), qsizetype(bytes.size()));
        texts[QString::fromUtf8(s.name)] = text;
        QDomDocument dom;
        ASSERT_TRUE(dom.setContent(text)) << s.file;
        const QDomElement root = dom.documentElement();
        // Visits only direct children of the root, so an element nested inside a Scheme never adds
        // a known name.
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == "Token")
                known.insert(e.attribute("name").toLower());
            else if (e.tagName() == "TokenAlias")
                known.insert((QString::fromUtf8(s.name) + "." + e.attribute("name").trimmed()).toLower());
        }
    }
    for (const ShippedScheme &s : kShipped) {
        if (std::string(s.file).starts_with("color/"))
            continue;
        // A new parser for each scheme, so that the token check counts only what this load created
        // and a failed load leaves nothing behind for the next.
        schemes::TParserImpl parser;
        // Holds the map by reference, which works because texts outlives each parser. An unlisted
        // name throws instead of returning an empty document, so the message can say which name
        // was asked for.
        const auto loader = [&texts](const QString &name) {
            const auto it = texts.find(name);
            if (it == texts.end())
                throw std::runtime_error("no scheme named " + name.toStdString());
            return it->second;
        };
        // One loader can serve both roles because the map holds the colour document, under
        // "default", beside the syntax documents.
        parser.SetSchemeLoaders(loader, loader);
        try {
            parser.LoadSchemeDoc(QString::fromUtf8(s.name), "default");
        } catch (const std::exception &e) {
            // Records the failure and moves on to the next scheme, skipping the token check, which
            // would mean little after a load that broke off.
            ADD_FAILURE() << s.name << ": " << e.what();
            continue;
        }
        for (int id = 0; id < parser.TokenCount(); ++id)
            EXPECT_TRUE(known.contains(parser.TokenName(id).toLower()))
                << s.name << " creates the token " << parser.TokenName(id).toStdString() << " without colours";
    }
}

// The checker must see each kind of fault; one small document per kind.
struct BadCase {
    const char *what;
    // Being registered as "T" is why the cycle case expects names such as "T.Main".
    const char *syntax;      // a syntax document registered as "T"
    const char *expected;    // part of the fault text
    // Counted from 1. Most cases put a line break before the faulty element, so reporting the
    // root's line instead would fail them.
    int line;
};

// The only colour tokens the small documents can use. The cases rely on 'coment' and 'brace' being
// absent, and on 'comment' being present for the alias 'Comment' to hide.
const char kColour[] = "<Attributes><Token name='default'/><Token name='keyword'/><Token name='id'/>"
                       "<Token name='symbol'/><Token name='comment'/></Attributes>";

const BadCase kBadCases[] = {
    {"not XML", "<SchemeList root='Main'>\n<Scheme name='Main'>\n</SchemeList>", "not well-formed XML", 3},
    {"wrong root", "<Schemes root='Main'/>", "root element is <Schemes>", 1},
    {"unknown element", "<SchemeList root='Main'><Scheme name='Main'>\n<Rule/></Scheme></SchemeList>",
     "<Rule> does not belong in <Scheme>", 2},
    {"unknown attribute", "<SchemeList root='Main'><Scheme name='Main'>\n<Regex regex='a' tokn0='id'/></Scheme></SchemeList>",
     "unknown attribute 'tokn0' on <Regex>", 2},
    {"bad regex", "<SchemeList root='Main'><Scheme name='Main'>\n<Regex token0='id'>(a</Regex></Scheme></SchemeList>",
     "Regex does not compile: missing closing parenthesis", 2},
    {"variable lookbehind", "<SchemeList root='Main'><Scheme name='Main'>\n<Regex token0='id'>(?&lt;=a+)b</Regex></Scheme></SchemeList>",
     "does not compile", 2},
    {"unknown token", "<SchemeList root='Main'><Scheme name='Main'>\n<Regex regex='a' token0='coment'/></Scheme></SchemeList>",
     "token0 'coment' names no token", 2},
    {"token beyond groups", "<SchemeList root='Main'><Scheme name='Main'>\n<Regex regex='(a)' token2='id'/></Scheme></SchemeList>",
     "token2 names a group", 2},
    {"missing scheme", "<SchemeList root='Main'><Scheme name='Main' inherit='Other.Main'/></SchemeList>",
     "inherit 'Other.Main' names no scheme", 1},
    {"missing root", "<SchemeList root='Top'><Scheme name='Main'/></SchemeList>", "root scheme 'Top'", 1},
    {"missing chain block", "<SchemeList root='Main'><Scheme name='Main'>\n<RegexBlock start='a' end='b' innerScheme='Main' chainBlock='Next'/></Scheme></SchemeList>",
     "chainBlock 'Next' names no ChainBlock", 2},
    {"end refers to missing group", "<SchemeList root='Main'><Scheme name='Main'>\n<RegexBlock start='(a)' end='$2' innerScheme='Main'/></Scheme></SchemeList>",
     "refers to $2", 2},
    {"bad boolean", "<SchemeList root='Main'><Scheme name='Main' allIgnoreCase='yes'/></SchemeList>",
     "allIgnoreCase is no boolean", 1},
    {"code name without token", "<SchemeList root='Main'><Scheme name='Main'>\n<SyntaxBlock start='{:x}' end='kw'/></Scheme></SchemeList>",
     "has no token part", 2},
    {"unknown code token", "<SchemeList root='Main'><Scheme name='Main'>\n<SyntaxBlock start='{brace:x}' end='kw'/></Scheme></SchemeList>",
     "code name 'brace' names no token", 2},
    {"broken code expression", "<SchemeList root='Main'><Scheme name='Main'>\n<SyntaxBlock start='(kw' end='kw'/></Scheme></SchemeList>",
     "SyntaxBlock start does not compile", 2},
    {"class in code expression", "<SchemeList root='Main'><Scheme name='Main'>\n<SyntaxBlock start='[kw]' end='kw'/></Scheme></SchemeList>",
     "has no meaning over codes", 2},
    {"cycle through an inner scheme",
     "<SchemeList root='Main'><Scheme name='Main'>\n<RegexBlock start='a' end='b' innerScheme='Inner'/></Scheme>\n"
     "<Scheme name='Inner' inherit='Main'/></SchemeList>",
     "cyclic inheritance: T.Main -> T.Inner -> T.Main", 3},
    {"alias hides colour token", "<SchemeList root='Main'><TokenAlias name='Comment' baseToken='id'/><Scheme name='Main'/></SchemeList>",
     "hides a colour token", 1},
    {"unqualified skip alias", "<SchemeList root='Main'><TokenAlias name='open' baseToken='id'/><Scheme name='Main'>\n<SkipSyntaxToken>open</SkipSyntaxToken></Scheme></SchemeList>",
     "SkipSyntaxToken 'open'", 2},
};

TEST(SchemeChecker, NamesFileAndLineOfEachFault)
{
    for (const BadCase &c : kBadCases) {
        const std::vector<SchemeDocument> docs = {{"default", "color.xml", kColour, true}, {"T", "t.xml", c.syntax, false}};
        const std::string faults = joined(checkSchemeDocuments(docs));
        const std::string expected = "t.xml:" + std::to_string(c.line) + ": ";
        EXPECT_NE(std::string::npos, faults.find(expected)) << c.what << "\n" << faults;
        EXPECT_NE(std::string::npos, faults.find(c.expected)) << c.what << "\n" << faults;
    }
}

TEST(SchemeChecker, AcceptsAGoodDocument)
{
    // The counterpart to the bad cases. Start has two groups, so token1 and $2 are both in range:
    // text opened by "<b>" is closed by "</b>". It also holds forms that must pass: a boolean in
    // capitals, expressions given as child elements, and the skipped alias written with its scheme
    // as "T.open".
    const char syntax[] = "<SchemeList root='Main'><TokenAlias name='open' baseToken='symbol'/>"
                          "<Scheme name='Main' allIgnoreCase='TRUE'>"
                          "<RegexBlock innerScheme='Inner'><Start token1='open'>(&lt;)(\\w+)</Start>"
                          "<End token0='symbol'>&lt;/$2&gt;</End></RegexBlock>"
                          "<KeywordRegex>\\w+</KeywordRegex><Keywords>a b</Keywords>"
                          "<SyntaxBlock start='{sym:{}' end='sym:}|()(kw:end)' endGroupUsed='1' capture='1'/>"
                          "<SkipSyntaxToken>T.open id</SkipSyntaxToken></Scheme>"
                          "<Scheme name='Inner' defaultToken='comment'/></SchemeList>";
    const std::vector<SchemeDocument> docs = {{"default", "color.xml", kColour, true}, {"T", "t.xml", syntax, false}};
    const std::vector<std::string> faults = checkSchemeDocuments(docs);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(SchemeChecker, ChecksTheColourDocument)
{
    const char colour[] = "<Attributes>\n<Token name='a' textColor='#1234567'/>\n<Token name='b' fontStyle='bold, wavy'/>"
                          "\n<Token name='A'/>\n<Token name='c' backgroundColor='navy'/></Attributes>";
    const std::string faults = joined(checkSchemeDocuments({{"default", "c.xml", colour, true}}));
    EXPECT_NE(std::string::npos, faults.find("c.xml:2: invalid colour '#1234567'")) << faults;
    EXPECT_NE(std::string::npos, faults.find("c.xml:3: unknown font style 'wavy'")) << faults;
    EXPECT_NE(std::string::npos, faults.find("c.xml:4: token 'A' defined twice")) << faults;
    EXPECT_EQ(std::string::npos, faults.find("c.xml:5:")) << faults;
}

} // namespace
} // namespace vandrel::test
