// Any text gives a well-formed tree: markup soup made at random from the
// pieces the parser's rules care about (tables, formatting elements, select,
// foreign content, templates, raw text, character references, broken tags),
// and nesting far deeper than any page, without a limit. Every node sits in
// its parent's list of children, the links agree both ways, a walk in
// document order meets each node once, and every error lies inside the text.
#include "HtmlParser.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace zntengine;

namespace {

// The first broken invariant, or "".
std::string checkTree(const HtmlParse &parse, size_t textSize)
{
    const std::string tree = parse.tree.firstBrokenLink(textSize);
    if (!tree.empty())
        return tree;
    for (const HtmlParseError &e : parse.errors)
        if (e.begin > e.end || e.end > textSize)
            return std::string("error ") + std::string(htmlErrorName(e.code)) + " lies outside the text";
    return "";
}

std::u16string soup(std::mt19937 &random, size_t pieces)
{
    static const char *const kPieces[] = {
        "<p>", "</p>", "<div>", "</div>", "<span>", "</span>", "<b>", "</b>", "<i>", "</i>", "<a href=x>", "</a>",
        "<nobr>", "</nobr>", "<table>", "</table>", "<tr>", "</tr>", "<td>", "</td>", "<th>", "<tbody>", "</tbody>",
        "<caption>", "</caption>", "<colgroup>", "<col>", "<select>", "</select>", "<option>", "<optgroup>", "<hr>",
        "<input>", "<svg>", "</svg>", "<math>", "</math>", "<mi>", "<foreignObject>", "</foreignObject>",
        "<annotation-xml encoding=text/html>", "<desc>", "<template>", "</template>", "<frameset>", "<frame>",
        "<noscript>", "</noscript>", "<script>", "</script>", "<style>", "</style>", "<textarea>", "</textarea>",
        "<title>", "</title>", "<plaintext>", "<xmp>", "<iframe>", "<li>", "</li>", "<ul>", "</ul>", "<dd>", "<dt>",
        "<h1>", "</h2>", "<h3>", "<form>", "</form>", "<button>", "</button>", "<ruby>", "<rt>", "<rp>", "<rtc>",
        "<head>", "</head>", "<body>", "</body>", "<html>", "</html>", "<!DOCTYPE html>", "<!-- c -->", "<!--",
        "-->", "<![CDATA[x]]>", "<?php ?>", "</br>", "<image>", "<isindex>", "<marquee>", "</marquee>", "<object>",
        "<applet>", "<br/>", "<p/>", "<a b='1' b='2'>", "<x y=\"", "\">", "<", "</", "&", "&amp", "&#x1F600;",
        "&#0;", "&notit;", "text ", " ", "\n", "\r\n", "\r", "<search>", "<main>", "<pre>\n", "<listing>", "<wbr>",
        "<keygen>", "<embed>", "<img src=a>", "<base>", "<link>", "<meta>", "<body onload=x>", "</sarcasm>",
    };
    std::string out;
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> odd(0, 40);
    for (size_t i = 0; i < pieces; ++i) {
        out += kPieces[pick(random)];
        if (odd(random) == 0)
            out.push_back('\0');
    }
    std::u16string text = fromUtf8(out);
    return text;
}

TEST(HtmlParserSoup, AnyTextGivesAWellFormedTree)
{
    std::mt19937 random(20261217);
    const char16_t *const contexts[] = {u"", u"body", u"table", u"tr", u"select", u"template", u"svg", u"textarea"};
    for (int round = 0; round < 400; ++round) {
        const std::u16string text = soup(random, 1 + size_t(round) * 4);
        for (bool scripting : {false, true}) {
            HtmlParseOptions options;
            options.scripting = scripting;
            options.fragmentContext = contexts[size_t(round) % std::size(contexts)];
            if (options.fragmentContext == u"svg")
                options.fragmentNamespace = HtmlNamespace::Svg;
            const HtmlParse parse = parseHtml(text, options);
            const std::string broken = checkTree(parse, text.size());
            ASSERT_EQ(broken, "") << "round " << round << ": " << toUtf8(text);
        }
    }
}

TEST(HtmlParserSoup, NestingFarDeeperThanAnyPageNeedsNoStack)
{
    // Nothing recurses per level: a hundred thousand open elements of each
    // kind, closed or left open, on a thread with the default stack.
    struct Case {
        const char *open, *close;
    };
    const Case cases[] = {{"<div>", "</div>"}, {"<b>", "</b>"}, {"<table><tr><td>", ""}, {"<svg><g>", ""},
                          {"<span><p>", "</p></b>"}, {"<template>", ""}, {"<template><table>", ""},
                          {"<template><tr>", ""}, {"<ul><li>", "</ul>"}};
    for (const Case &c : cases) {
        std::string doc = "<!DOCTYPE html><body>";
        for (int i = 0; i < 100000; ++i)
            doc += c.open;
        doc += "x";
        for (int i = 0; i < 100000; ++i)
            doc += c.close;
        const std::u16string text = fromUtf8(doc);
        const HtmlParse parse = parseHtml(text);
        EXPECT_FALSE(parse.depthExceeded);
        EXPECT_EQ(checkTree(parse, text.size()), "") << c.open;
        // A limit stops the parse where it is passed.
        HtmlParseOptions limited;
        limited.maxDepth = 1000;
        const HtmlParse stopped = parseHtml(text, limited);
        if (parse.maxDepth > 1000) {
            EXPECT_TRUE(stopped.depthExceeded) << c.open;
            EXPECT_EQ(stopped.maxDepth, 1001u) << c.open;
        }
    }
}

} // namespace
