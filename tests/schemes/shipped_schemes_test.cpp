// The shipped scheme files: each loads through the real loaders, and each
// sample file tokenizes and folds as its reviewed golden file says.
//
// Refresh the golden files after a reviewed change of a scheme or of the
// parser:  VANDREL_REFRESH_GOLDEN=1 build/tests/schemes_shipped_schemes_test
// rewrites tests/schemes/golden/*.golden; review the diff before committing.
#include "scheme_test_util.h"
#include "schemes/ParserErrors.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

// The only names the syntax loader answers to, and the ones EveryFileLoads goes through, so a new
// scheme has to be added here before these tests can load it.
const char *const kSyntaxNames[] = {"HTML", "JavaScript", "VB", "PHP", "CSS", "C", "CPP", "DELPHI",
                                    "DFM", "Lua", "Perl", "Python", "Rexx", "SQL", "TCL", "XML"};

// Registered scheme name -> file name (file names are case-sensitive).
QString fileOf(const QString &name)
{
    // DELPHI is read from Pascal.xml and XML from xml.xml; the other names are their files' names.
    if (name == QLatin1String("DELPHI"))
        return QStringLiteral("Pascal");
    if (name == QLatin1String("XML"))
        return QStringLiteral("xml");
    return name;
}

// The same loaders the editor document installs: registered name -> text.
void useRegisteredLoaders(TParserImpl &p)
{
    p.SetSchemeLoaders(
        [](const QString &name) -> QByteArray {
            // The name must match the list exactly before a path is built: "xml" ends in the
            // exception below although xml.xml is a file that "XML" is read from.
            for (const char *n : kSyntaxNames)
                if (name == QLatin1String(n))
                    return QByteArray::fromStdString(
                        readBytes(shippedSchemes() / "syntax" / (fileOf(name).toStdString() + ".xml")));
            throw ELMDEditDocumentError(QStringLiteral("Can't find syntax scheme by name: ") + name);
        },
        [](const QString &name) -> QByteArray {
            if (name != QLatin1String("default"))
                throw ELMDEditDocumentError(QStringLiteral("Can't find color scheme by name: ") + name);
            return QByteArray::fromStdString(readBytes(shippedSchemes() / "color" / "default.xml"));
        });
}

} // namespace

TEST(ShippedSchemes, EveryFileLoads)
{
    for (const char *name : kSyntaxNames) {
        // A new parser for each name, so that nothing loaded for one scheme can help the next.
        TParserImpl p;
        useRegisteredLoaders(p);
        try {
            p.LoadSchemeDoc(QString::fromLatin1(name), QStringLiteral("default"));
        } catch (const ELMDEditParserError &e) {
            // A parser error is recorded and the loop goes on, so one run names each scheme that
            // fails this way.
            ADD_FAILURE() << name << ": " << e.message().toStdString();
        }
        EXPECT_TRUE(p.SchemeLoaded()) << name;
    }
}

TEST(ShippedSchemes, SamplesMatchTheirGoldenFiles)
{
    // A scheme can serve several samples: sample.php is parsed from the HTML scheme, not from PHP.
    struct Sample {
        const char *file;
        const char *scheme;
    } samples[] = {
        {"sample.html", "HTML"}, {"sample.php", "HTML"},   {"sample.js", "JavaScript"}, {"sample.css", "CSS"},
        {"sample.vbs", "VB"},    {"sample.c", "C"},        {"sample.cpp", "CPP"},       {"sample.pas", "DELPHI"},
        {"sample.dfm", "DFM"},   {"sample.lua", "Lua"},    {"sample.pl", "Perl"},       {"sample.py", "Python"},
        {"sample.rex", "Rexx"},  {"sample.sql", "SQL"},    {"sample.tcl", "TCL"},       {"sample.xml", "XML"},
    };
    // Only the variable's presence counts; set to 0 it still rewrites the golden files.
    const bool refresh = std::getenv("VANDREL_REFRESH_GOLDEN") != nullptr;
    for (const Sample &s : samples) {
        const auto samplePath = sourceDir() / "tests" / "schemes" / "samples" / s.file;
        // An absent sample is passed over in silence, whereas an absent golden file ends the test.
        if (!std::filesystem::exists(samplePath))
            continue;
        TParserImpl p;
        useRegisteredLoaders(p);
        p.LoadSchemeDoc(QString::fromLatin1(s.scheme), QStringLiteral("default"));
        p.SetMaxLineLengthToParse(2000);
        U16TextSource src(u16(readBytes(samplePath)));
        p.SetDocument(&src);
        std::string actual = render(p, src);
        // Folds are read after render has asked for each line, and go into the same text, so one
        // golden file covers both.
        actual += "\n== folds: " + folds(p) + "\n";
        const auto goldenPath = sourceDir() / "tests" / "schemes" / "golden" / (std::string(s.file) + ".golden");
        // A refresh run compares nothing here: it writes the output and moves on to the next
        // sample.
        if (refresh) {
            writeBytes(goldenPath, actual);
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(goldenPath))
            << goldenPath << " is missing; run with VANDREL_REFRESH_GOLDEN=1 and review it";
        // An empty string means no difference. A mismatch doesn't stop the loop, so the remaining
        // samples are still compared.
        EXPECT_EQ(firstDifference(readBytes(goldenPath), actual), "") << s.file;
    }
}
