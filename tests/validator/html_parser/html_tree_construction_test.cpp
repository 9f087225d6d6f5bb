// The parser's trees against the tree-construction cases of html5lib's test
// suite (fixtures/html5lib-tests, as npm's "html5" package carries them), and
// against cases of our own in the same format (fixtures/html_tree) for what
// the HTML standard has changed since that copy was made and for the
// insertion modes, implied end tags and adoption agency steps it leaves out.
// Each case is one row: the first case that differs says which one, its
// input, and the first line of the tree that differs.
#include "html_tree_dump.h"
#include "test_env.h"

#include "Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace vandrel::test;
using namespace zntengine;

namespace {

struct TreeCase {
    std::string where; // file:line of its #data
    std::string data;
    std::string context; // #document-fragment, empty for a document
    std::string expected;
    std::string errors; // "(line,column): name" lines
    bool scripting = true; // the copy's cases assume scripting on unless they say otherwise
};

std::vector<TreeCase> readCases(const std::filesystem::path &file)
{
    std::istringstream in(readBytes(file));
    std::vector<TreeCase> cases;
    std::string line;
    enum { None, Data, Errors, Fragment, Document } section = None;
    int lineNumber = 0;
    TreeCase current;
    auto finish = [&] {
        if (section == None)
            return;
        // The blank line between cases is not part of the tree.
        while (!current.expected.empty() && current.expected.ends_with("\n\n"))
            current.expected.pop_back();
        if (!current.data.empty() && current.data.back() == '\n')
            current.data.pop_back();
        cases.push_back(current);
        current = TreeCase{};
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line == "#data" && (section == None || section == Document)) {
            finish();
            current.where = file.filename().string() + ":" + std::to_string(lineNumber);
            section = Data;
            continue;
        }
        if (section == Data && line != "#errors") {
            current.data += line + "\n";
            continue;
        }
        if (line == "#errors" || line == "#new-errors") {
            section = Errors;
            continue;
        }
        if (line == "#document-fragment") {
            section = Fragment;
            continue;
        }
        if (line == "#script-on" || line == "#script-off") {
            current.scripting = line == "#script-on";
            continue;
        }
        if (line == "#document") {
            section = Document;
            continue;
        }
        if (section == Errors)
            current.errors += line + "\n";
        else if (section == Fragment)
            current.context = line;
        else if (section == Document)
            current.expected += line + "\n";
    }
    finish();
    return cases;
}

// Cases of the copy that the HTML standard has since changed, with why. The
// own cases (fixtures/html_tree) hold what the standard gives for them now.
const std::map<std::string, std::string> kChangedSinceTheCopy = {
    // <isindex> lost its rules: it is an element like any unknown one.
    {"isindex.dat:1", "isindex"}, {"isindex.dat:18", "isindex"}, {"isindex.dat:37", "isindex"},
    {"tests19.dat:84", "isindex"}, {"tests19.dat:96", "isindex"}, {"tests19.dat:114", "isindex"},
    {"tests19.dat:131", "isindex"}, {"tests19.dat:149", "isindex"}, {"tests2.dat:527", "isindex"},
    // The content of <select> is parsed "in body" now, and a select element
    // bounds the scope, so markup inside it is kept.
    {"tests1.dat:352", "select"}, {"tests1.dat:1534", "select"}, {"tests7.dat:392", "select"},
    {"tests9.dat:48", "select"}, {"tests9.dat:60", "select"}, {"tests9.dat:302", "select"},
    {"tests9.dat:326", "select"}, {"tests10.dat:33", "select"}, {"tests10.dat:45", "select"},
    {"tests10.dat:259", "select"}, {"tests10.dat:283", "select"}, {"tests_innerHTML_1.dat:845", "select"},
    {"tests_innerHTML_1.dat:855", "select"},
    // SVG's contentScriptType, contentStyleType, externalResourcesRequired
    // and filterRes left the table of attribute names to adjust.
    {"tests11.dat:1", "svg attributes"}, {"tests11.dat:73", "svg attributes"}, {"tests11.dat:145", "svg attributes"},
};

HtmlParse parseCase(const TreeCase &c, const std::u16string &text)
{
    HtmlParseOptions options;
    options.scripting = c.scripting;
    if (!c.context.empty()) {
        std::string context = c.context;
        if (context.starts_with("svg ")) {
            options.fragmentNamespace = HtmlNamespace::Svg;
            context.erase(0, 4);
        } else if (context.starts_with("math ")) {
            options.fragmentNamespace = HtmlNamespace::MathMl;
            context.erase(0, 5);
        }
        options.fragmentContext = fromUtf8(context);
    }
    return parseHtml(text, options);
}

// "" when the trees agree, else the first line that differs.
std::string treeDifference(const std::string &expected, const std::string &actual)
{
    std::istringstream e(expected), a(actual);
    std::string el, al;
    for (int line = 1;; ++line) {
        const bool moreExpected = bool(std::getline(e, el));
        const bool moreActual = bool(std::getline(a, al));
        if (!moreExpected && !moreActual)
            return "";
        if (!moreExpected || !moreActual || el != al)
            return "line " + std::to_string(line) + ": expected \"" + (moreExpected ? el : "(end)") + "\", got \"" +
                   (moreActual ? al : "(end)") + "\"";
    }
}

// The parse errors as "(line,column): name" lines, line and column (both
// from 1) where each begins.
std::string errorLines(const TreeCase &c, const HtmlParse &parse)
{
    const std::u16string text = fromUtf8(c.data);
    std::string out;
    for (const HtmlParseError &e : parse.errors) {
        int line = 1, column = 1;
        for (size_t i = 0; i < e.begin && i < text.size(); ++i) {
            if (text[i] == u'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        out += "(" + std::to_string(line) + "," + std::to_string(column) + "): " + std::string(htmlErrorName(e.code)) +
               "\n";
    }
    return out;
}

// Own cases also give their parse errors; the copy's name them in an older
// way and are left alone.
void runFolder(const std::string &folder, bool compareErrors = false)
{
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(fixture(folder)))
        if (entry.path().extension() == ".dat")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;
    for (const auto &file : files) {
        for (const TreeCase &c : readCases(file)) {
            if (kChangedSinceTheCopy.count(c.where))
                continue;
            const std::u16string text = fromUtf8(c.data);
            const HtmlParse parse = parseCase(c, text);
            const std::string actual = dumpHtmlTree(parse);
            const std::string difference = treeDifference(c.expected, actual);
            EXPECT_EQ(difference, "") << c.where << (c.context.empty() ? "" : " (fragment in <" + c.context + ">)")
                                      << "\ninput: " << c.data << "\nexpected:\n"
                                      << c.expected << "got:\n"
                                      << actual;
            if (compareErrors) {
                EXPECT_EQ(errorLines(c, parse), c.errors) << c.where << "\ninput: " << c.data;
            }
        }
    }
}

TEST(HtmlTreeConstruction, Html5libCasesBuildTheTreeTheStandardGives)
{
    runFolder("validator/fixtures/html5lib-tests/tree-construction");
}

TEST(HtmlTreeConstruction, OwnCasesBuildTheTreeTheStandardGives)
{
    runFolder("validator/fixtures/html_tree", true);
}

} // namespace
