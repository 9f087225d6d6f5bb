/*
 * Points a parser at a directory of schemes and turns its results into plain strings that tests
 * can compare. render asks for the lines from first to last through renderLine, so the parser must
 * already have a scheme loaded and its document set to the same source. folds reads the regions as
 * they stand when it is called, so tests call it after asking for the lines.
 */
#include "scheme_test_util.h"

#include "test_env.h"

#include <QString>

namespace vandrel::test {

std::filesystem::path schemeFixtures() { return fixture("schemes/fixtures"); }

void useFixtureSchemes(schemes::TParserImpl &parser)
{
    parser.SetSchemesDir(QString::fromStdString((schemeFixtures() / "syntax").string()));
    parser.SetAttrsDir(QString::fromStdString((schemeFixtures() / "color").string()));
}

std::filesystem::path shippedSchemes() { return sourceDir() / "programdata" / "ParserSchemes"; }

void useShippedSchemes(schemes::TParserImpl &parser)
{
    parser.SetSchemesDir(QString::fromStdString((shippedSchemes() / "syntax").string()));
    parser.SetAttrsDir(QString::fromStdString((shippedSchemes() / "color").string()));
}

std::u16string u16(const std::string &s) { return QString::fromUtf8(s).toStdU16String(); }
std::string utf8(const std::u16string &t) { return QString::fromStdU16String(t).toStdString(); }

std::string renderLine(schemes::TParserImpl &parser, schemes::ParserTextSource &source, int line)
{
    std::string out;
    const schemes::TTokenLine &tl = parser.GetParsedLine(line);
    for (const auto &it : tl.items()) {
        QString name = parser.TokenName(it.Token);
        // Cuts at the last dot, so a name with several loses all but its final part; one without a
        // dot stays whole.
        int dot = name.lastIndexOf(u'.');
        if (dot >= 0)
            name = name.mid(dot + 1);
        const char16_t *chars = source.lineChars(line);
        // A token's Start counts from the beginning of the document, while chars begins at this
        // line: a token at 105 in a line starting at 100 is read from chars + 5.
        int start = source.lineStart(line);
        out += "{" + name.toStdString() + "}" + utf8(std::u16string(chars + (it.Start - start), chars + (it.Start - start + it.Count)));
    }
    return out;
}

std::string render(schemes::TParserImpl &parser, schemes::ParserTextSource &source)
{
    std::string out;
    for (int l = 0; l < source.lineCount(); ++l) {
        if (l)
            out += "\n";
        out += renderLine(parser, source, l);
    }
    return out;
}

std::string folds(schemes::TParserImpl &parser)
{
    std::string out;
    for (const auto &r : parser.Regions()) {
        if (!out.empty())
            out += " ";
        out += std::to_string(r.startLine) + "-" + (r.endLine < 0 ? std::string("open") : std::to_string(r.endLine));
    }
    return out;
}

} // namespace vandrel::test
