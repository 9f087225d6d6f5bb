// Inserter configuration files: the items read from a fixture, the menus
// built from it, a table of broken files with their errors, and what a click
// inserts.
#include "editing/InserterConfig.h"
#include "editing/InserterMenuModel.h"
#include "editing/TextInsertion.h"
#include "foundation/Exception.h"
#include "test_env.h"

#include <QString>
#include <gtest/gtest.h>

#include <fstream>

using namespace vandrel::editing;

namespace {

// Narrow strings let a failed comparison print readable text instead of a row of character codes.
std::string utf8(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString(); }

// The narrow path is read as UTF-8, the encoding QString::fromStdString expects.
std::u16string pathOf(const std::filesystem::path &p) { return QString::fromStdString(p.string()).toStdU16String(); }

// The menu tree as indented lines: "+" a menu, "-" a separator, "*" an item;
// then the hint and image when there are any.
void dump(const InserterMenuNode &node, int depth, std::string &out)
{
    // Each node is printed before its children, so the output reads from top to bottom as the menu
    // does. The root itself is not printed; only its children are.
    for (const auto &child : node.children) {
        out.append(std::size_t(depth * 2), ' ');
        switch (child->kind) {
        case InserterMenuNode::Kind::Menu: out += "+ "; break;
        // No space follows the dash, so a separator without a caption leaves no trailing blank in
        // the expected text.
        case InserterMenuNode::Kind::Separator: out += "-"; break;
        case InserterMenuNode::Kind::Item: out += "* "; break;
        }
        out += utf8(child->caption);
        if (!child->hint.empty())
            out += " [" + utf8(child->hint) + "]";
        // Image 0 means none and is left out.
        if (child->image)
            out += " #" + std::to_string(child->image);
        out += "\n";
        dump(*child, depth + 1, out);
    }
}

TEST(InserterConfig, FixtureItemsAndTheirMenus)
{
    PointerArrayManagerT<ticlass> *items = nullptr;
    ErrorStoreW errors;
    const std::u16string path = pathOf(vandrel::test::fixture("editing/fixtures/inserters/menu.txt"));
    ASSERT_EQ(loadInserterConfig(items, path.c_str(), &errors), 0);
    // Takes over the list at once, so an ASSERT that fails further down still frees it.
    std::unique_ptr<PointerArrayManagerT<ticlass>> owned(items);
    EXPECT_FALSE(errors.isSet);
    // The list is flat and the tree is built from it later: 13 entries here become 18 printed
    // lines below, so an index in this list is not a line number in the dump.
    ASSERT_EQ(items->extent(), 13u);

    // Defaults: caption from the insert text, hint from the caption without
    // "|", flags 16 adds 2, escapes applied, image 3 for a reload.
    const ticlass &bold = *items->at(1);
    EXPECT_EQ(utf8(bold.captionText()), "<b>|</b>");
    EXPECT_EQ(utf8(bold.hintText()), "<b></b>");
    // 0x12 is 18, the 16 from the file plus the 2 it brings along.
    EXPECT_EQ(bold.flags, 0x12u);
    const ticlass &list = *items->at(9);
    // The escapes have become real control characters: a carriage return, a tab and a backspace
    // around the split mark.
    EXPECT_EQ(list.insertTextView(), u"<ul>\r\t|\r\b</ul>");
    EXPECT_EQ(list.extra->prependEachLine.view(), u"<li>");
    EXPECT_EQ(list.image, 0); // 7 is no image
    EXPECT_EQ(items->at(11)->image, 3);
    EXPECT_EQ(items->at(11)->command, 2);

    // "&Text" and "&text" stay two menus, so menu names are compared with case. A hint taken from
    // a caption has its ampersand doubled: "&Reload Configuration" gives "&&Reload Configuration".
    const std::string expected = "+ &Text [Text && phrases] #21\n"
                                 "  * <b>|</b> [<b></b>]\n"
                                 "  * \u2022 &Strong [&&Strong (SHIFT prepends \"<p>\")]\n"
                                 "  -\n"
                                 "  + Head&ings\n"
                                 "    * h1 [h1]\n"
                                 "    * h2 [h2]\n"
                                 "  + Deep [Deeper things]\n"
                                 "    + Er\n"
                                 "      * deep [Deep item]\n"
                                 "+ &text\n"
                                 "  * other case [other case]\n"
                                 "+ &Lists\n"
                                 "  * ul from lines [ul from lines]\n"
                                 "+ &Inserter\n"
                                 "  * &Edit Configuration [&&Edit Configuration] #2\n"
                                 "  * &Reload Configuration [&&Reload Configuration] #3\n"
                                 "  * &Hide This Toolbar [&&Hide This Toolbar] #1\n";
    std::string actual;
    dump(*buildInserterMenu(items), 0, actual);
    EXPECT_EQ(actual, expected);
}

TEST(InserterConfig, BrokenFilesGiveTheirErrors)
{
    // The result separates two kinds of failure in this table: -3 when the root element is not
    // found, -2 when reading breaks off on the way. The code and the text part then pin down the
    // exact cause.
    struct Bad {
        const char *what;
        std::string text;
        int result;
        int code;          // 0: no error recorded
        const char *error; // part of the error text
    } cases[] = {
        {"root name in another case", "<ZNTTagInserterConfiguration><tag caption=\"a\"/></ZNTTagInserterConfiguration>",
         -3, 2004120701, "can't find \"znttaginserterconfiguration\" tag"},
        {"no root at all", "<!-- nothing -->\n", -3, 2004120701, "can't find"},
        {"unclosed root", "<znttaginserterconfiguration>\n<tag caption=\"a\"/>\n", -2, 2004120704,
         "ran into end of file before end tag for \"znttaginserterconfiguration\""},
        {"attribute without =", "<znttaginserterconfiguration>\n<tag caption/>\n</znttaginserterconfiguration>", -2,
         2004120705, "missing '=' for attribute \"caption\" for tag \"tag\" near/on line 2"},
        {"end tag of another element",
         "<znttaginserterconfiguration>\n<tag caption=\"a\"></Tag>\n</znttaginserterconfiguration>", -2, 2002071602,
         "found misplaced end tag for \"Tag\""},
        {"comment never closed", "<znttaginserterconfiguration>\n<!-- open\n</znttaginserterconfiguration>", -2,
         2004120900, "missing '-->' after '<!--'"},
        {"declaration not closed on its line", "<?xml version=\"1.0\"\n?><znttaginserterconfiguration/>", -2,
         2004120702, "error loading child"},
        {"a doctype reads as a tag", "<!DOCTYPE x>\n<znttaginserterconfiguration/>", -2, 2004120705, "!DOCTYPE"},
    };
    // The process id keeps test runs that go on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("inserter-bad-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / "bad.txt";
        vandrel::test::writeBytes(file, c.text);
        // A new list pointer and a new error store for each case, so an error recorded by one file
        // cannot satisfy the checks of the next.
        PointerArrayManagerT<ticlass> *items = nullptr;
        ErrorStoreW errors;
        EXPECT_EQ(loadInserterConfig(items, pathOf(file).c_str(), &errors), c.result);
        // Frees whatever a failed load left behind; deleting a null pointer does nothing.
        delete items;
        StrStoreW text;
        errors.getErrorText(text);
        if (c.code) {
            EXPECT_TRUE(errors.isSet);
            // The code is looked for as decimal digits inside the error text, so a change to how
            // the text shows its number breaks this check.
            EXPECT_NE(utf8(text.view()).find(std::to_string(c.code)), std::string::npos) << utf8(text.view());
            EXPECT_NE(utf8(text.view()).find(c.error), std::string::npos) << utf8(text.view());
        } else {
            EXPECT_FALSE(errors.isSet) << utf8(text.view());
        }
    }
    PointerArrayManagerT<ticlass> *items = nullptr;
    ErrorStoreW errors;
    // A missing file returns -2 just like a malformed one but records no error, so the error store
    // is what tells the two apart.
    EXPECT_EQ(loadInserterConfig(items, pathOf(dir / "missing.txt").c_str(), &errors), -2);
    EXPECT_FALSE(errors.isSet);
    std::filesystem::remove_all(dir);
    // A null list is refused with an exception and does not give an empty menu.
    EXPECT_THROW(buildInserterMenu(nullptr), Exception);
}

TEST(InserterConfig, ValuesEscapesAndNumbers)
{
    // The attributes go into the tag as written, quotes included. Numbers are read up to the first
    // character that does not fit: " +17x" gives 17, and its bit 16 adds 2, making 19 or 0x13;
    // "0x40" stops at the x and gives 0; 99999999999 is capped at 0x7fffffff.
    struct Value {
        const char *attributes;
        std::u16string insert;
        uint32_t flags;
        int command;
    } cases[] = {
        {"inserttext='a\\\\b\\q\\' flags=' +17x'", u"a\\b\\q\\", 0x13, 0},
        {"inserttext=\"&#65;&amp;nbsp;&unknown;\" flags=\"0x40\" command=\"-3\"", u"A&nbsp;&unknown;", 0, -3},
        {"inserttext=\"&lt;p&gt;\r\n  x\" flags=\"99999999999\"", u"<p>   x", 0x7fffffff, 0},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("inserter-values-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // In the text values a doubled backslash becomes one, while the unknown \q and a lone
    // backslash at the end stay. Entities are decoded once, so "&amp;nbsp;" ends as "&nbsp;", and
    // an unknown entity is kept. A CR LF becomes a single space, which with the two spaces after
    // it makes three.
    for (const Value &c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto file = dir / "values.txt";
        vandrel::test::writeBytes(file, std::string("<znttaginserterconfiguration><tag ") + c.attributes +
                                            "/></znttaginserterconfiguration>");
        PointerArrayManagerT<ticlass> *items = nullptr;
        // The error store is optional: null is passed here and the load must still succeed.
        ASSERT_EQ(loadInserterConfig(items, pathOf(file).c_str(), nullptr), 0);
        std::unique_ptr<PointerArrayManagerT<ticlass>> owned(items);
        ASSERT_EQ(items->extent(), 1u);
        EXPECT_EQ(utf8(items->at(0)->insertTextView()), utf8(c.insert));
        EXPECT_EQ(items->at(0)->flags, c.flags);
        EXPECT_EQ(items->at(0)->command, c.command);
    }
    std::filesystem::remove_all(dir);
}

TEST(InserterConfig, WhatAClickInserts)
{
    // Item flag 32 shows up as insertion flag 2 in XHTML, and item flag 64 closes the tag with "
    // />" there. The void element has 96, which is both: "<br>" becomes "<br />" with insertion
    // flag 2 in XHTML, and stays "<br>" with 0 in HTML.
    struct Click {
        const char *what;
        std::u16string insert, shiftPrepend;
        uint32_t flags;
        bool shift, selection, xhtml;
        // The insert text cut at its "|". An x is added to the start, with insertion flag 4, when
        // that part ends in a tab or a carriage return and nothing is selected: "<ul>\r\t" becomes
        // "<ul>\r\tx".
        std::u16string start, end;
        uint8_t insertion;
        // False in just the two void element rows, whose text has no "|" to split at.
        bool passItem;
    } cases[] = {
        {"plain wrap", u"<b>|</b>", u"", 32, false, false, false, u"<b>", u"</b>", 0, true},
        {"XHTML never upper-cased", u"<b>|</b>", u"", 32, false, false, true, u"<b>", u"</b>", 2, true},
        {"void element in XHTML", u"<br>", u"", 96, false, false, true, u"<br />", u"", 2, false},
        {"void element in HTML", u"<br>", u"", 96, false, false, false, u"<br>", u"", 0, false},
        {"XHTML end text without >", u"<img src=\"|\" alt=\"\">", u"", 64, false, false, true, u"<img src=\"",
         u"\" alt=\"\" />", 0, true},
        {"XHTML: > of the start text", u"<input value=\"x\">|", u"", 64, false, false, true,
         u"<input value=\"x\" />", u"", 0, true},
        {"tab kept by the x", u"<ul>\r\t|\r\b</ul>", u"", 0, false, false, false, u"<ul>\r\tx", u"\r\b</ul>", 4, true},
        {"empty line kept by the x", u"<p>\r|\r</p>", u"", 0, false, false, false, u"<p>\rx", u"\r</p>", 4, true},
        {"no x with a selection", u"<ul>\r\t|\r\b</ul>", u"", 0, false, true, false, u"<ul>\r\t", u"\r\b</ul>", 0,
         true},
        {"Shift prepends", u"text|", u"<p>", 0x81, true, false, false, u"<p>text", u"", 0x81, true},
        {"prepend's | becomes the split", u"</p>", u"<p>|", 0, true, false, false, u"<p>", u"</p>", 0, true},
        {"no Shift, no prepend", u"text|", u"<p>", 0, false, false, false, u"text", u"", 0, true},
    };
    for (const Click &c : cases) {
        SCOPED_TRACE(c.what);
        ticlass item;
        item.insertText = std::make_unique<StrStoreW>(c.insert.c_str());
        // Without a prepend text the pointer stays unset instead of holding an empty string.
        if (!c.shiftPrepend.empty())
            item.shiftPrependText = std::make_unique<StrStoreW>(c.shiftPrepend.c_str());
        item.flags = c.flags;
        // With Shift the prepend text goes in front before the split is looked for: "<p>|" and
        // "</p>" join to "<p>|</p>", which gives "<p>" and "</p>".
        const InserterInsertion plan = planInserterInsertion(item, c.shift, c.selection, c.xhtml);
        EXPECT_EQ(utf8(plan.start), utf8(c.start));
        EXPECT_EQ(utf8(plan.end), utf8(c.end));
        EXPECT_EQ(plan.flags, c.insertion);
        EXPECT_EQ(plan.passItem, c.passItem);
    }
}

TEST(InserterConfig, CaptionsWithoutMnemonics)
{
    // A single ampersand marks a mnemonic and is dropped; a doubled one stands for a literal
    // ampersand and becomes one.
    EXPECT_EQ(withoutMnemonics(u"&Links && Media"), u"Links & Media");
    // Pairs are taken from the left: the first two ampersands give one, the third is dropped as
    // the mnemonic of b, and the one at the end, with nothing after it, is dropped too.
    EXPECT_EQ(withoutMnemonics(u"a&&&b&"), u"a&b");
}

} // namespace
