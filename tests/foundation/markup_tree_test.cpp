/*
 * Markup from fixture files or from memory is loaded into a tree of nodes, whose result codes,
 * error texts and contents are then checked. With flag 1 alone the root itself becomes the first
 * node of the text; with flag 2 added it is a container and the nodes become its children. A
 * failure is recorded on the node where it happens and passed up, so the root's error text starts
 * with the innermost message. The last two tests load very deep trees, which code that recurses
 * once per level could not handle within a normal stack.
 */
#include "foundation/QVNodeClassW.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string fixturePath(const std::string &name)
{
    return vandrel::test::fixture("foundation/fixtures/markup/" + name).u16string();
}

std::u16string errorText(const QVNodeClassW &node)
{
    if (!node.errors)
        return {};
    StrStoreW out;
    node.errors->getErrorText(out);
    return std::u16string(out.view());
}

// An empty part is found in any text, so the error cases with u"" check just the result and the
// code.
bool contains(const std::u16string &text, std::u16string_view part)
{
    return text.find(part) != std::u16string::npos;
}

struct ErrorCase {
    const char *file;
    int flags;
    int result;
    int code; // the root's error code, 0 for none
    std::u16string text; // a part of the root's error text
};

TEST(MarkupTree, EveryErrorFromAFixture)
{
    // The same misplaced end tag gives -3 with either flag value, but the root's code differs:
    // with flag 3 the root is a container and carries 2004120702 for its failed child. In
    // unclosed.xml "b" sits two levels down, so its message is followed by "failed for a child
    // node" twice, once for each tag around it. An unclosed declaration and a missing file give a
    // negative result without any error code.
    const ErrorCase cases[] = {
        {"empty.xml", 1, 2, 0, u""},
        {"empty.xml", 3, 2, 0, u""},
        {"comment-unclosed.xml", 1, -2, 2002071604, u"2004120900: QVNodeClassW::loadNodeTree(): missing '-->' after '<!--'"},
        {"cdata-unclosed.xml", 1, -2, 2002071604, u"QVNodeClassW::loadNodeTree(): missing ']]>' after '<![CDATA['"},
        {"attribute-no-equals.xml", 1, -2, 2002071604,
         u"2004120705: QVNodeClassW::loadNodeTree(): missing '=' for attribute \"name\" for tag \"tag\" near/on line 2; "
         u"QVNodeClassW::loadNodeTree(): failed for a child node"},
        {"misplaced-end-tag.xml", 1, -3, 2002071602,
         u"2002071602: QVNodeClassW::loadNodeTree(): found misplaced end tag for \"b\" near/on line 1 - end tag for "
         u"\"a\" should come first"},
        {"misplaced-end-tag.xml", 3, -3, 2004120702,
         u"found misplaced end tag for \"b\" near/on line 1 - end tag for \"a\" should come first; "
         u"loadNodeTreeAsChildren(): error loading child"},
        {"end-tag-no-gt.xml", 1, -3, 2002071603,
         u"2002071603: QVNodeClassW::loadNodeTree(): '>' for end tag not found where expected"},
        {"unclosed.xml", 1, -2, 2002071604,
         u"QVNodeClassW::loadNodeTree(): ran into end of file before end tag for \"b\".; "
         u"QVNodeClassW::loadNodeTree(): failed for a child node; QVNodeClassW::loadNodeTree(): failed for a child node"},
        {"declaration-unclosed.xml", 1, -4, 0, u""},
        {"no-such-file.xml", 1, -100, 0, u""},
    };
    for (const auto &c : cases) {
        QVNodeClassW root;
        EXPECT_EQ(root.loadNodeTreeFromFile(fixturePath(c.file).c_str(), c.flags), c.result) << c.file;
        EXPECT_EQ(root.errors ? root.errors->code : 0, c.code) << c.file;
        const std::u16string text = errorText(root);
        EXPECT_TRUE(contains(text, c.text)) << c.file << ": " << std::string(text.begin(), text.end());
    }
}

TEST(MarkupTree, EmptyTagWithoutGreaterThanStillCounts)
{
    QVNodeClassW root;
    // The missing ">" is noted on the tag, yet the load returns 0. A caller that looks at the
    // result alone will not notice it.
    EXPECT_EQ(root.loadNodeTreeFromFile(fixturePath("empty-tag-no-gt.xml").c_str(), 1), 0);
    ASSERT_NE(root.children, nullptr);
    QVNodeClassW *a = root.findChildTag(u"a", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->errors, nullptr);
    EXPECT_EQ(a->errors->code, 2004120703);
    EXPECT_EQ(errorText(*a), u"2004120703: QVNodeClassW::loadNodeTree(): missing '>' after '/' near/on line 1");
}

TEST(MarkupTree, CommentsTextAndConfiguration)
{
    QVNodeClassW one;
    EXPECT_EQ(one.loadNodeTreeFromFile(fixturePath("comment-one-line.xml").c_str(), 1), 0);
    // The root has become the comment node. Text on one line is kept as a single string and text
    // over several lines as a line store, so type must be checked before textOne() or textMulti()
    // is called. Blanks next to the comment marks are kept.
    EXPECT_EQ(one.type, QVNodeClassW::TextOne);
    EXPECT_EQ(one.contentFlags, QVNodeClassW::Comment);
    EXPECT_EQ(one.textOne()->text->view(), u" x ");
    QVNodeClassW two;
    EXPECT_EQ(two.loadNodeTreeFromFile(fixturePath("comment-two-lines.xml").c_str(), 1), 0);
    EXPECT_EQ(two.type, QVNodeClassW::TextMulti);
    ASSERT_EQ(two.textMulti()->text->count, 2u);
    EXPECT_EQ(two.textMulti()->text->at(0)->view(), u" first");
    EXPECT_EQ(two.textMulti()->text->at(1)->view(), u"second ");

    QVNodeClassW root;
    // Result 2 means the end of the text was reached and is no error, which is why errors is null
    // here. An empty file gives 2 as well.
    EXPECT_EQ(root.loadNodeTreeFromFile(fixturePath("inserter.xml").c_str(), 3), 2);
    EXPECT_EQ(root.errors, nullptr);
    // The second argument asks for an exact match of letter case: with true the upper-case name is
    // not found, with false it is.
    EXPECT_EQ(root.findChildTag(u"ZNTTAGINSERTERCONFIGURATION", true), nullptr);
    EXPECT_NE(root.findChildTag(u"ZNTTAGINSERTERCONFIGURATION", false), nullptr);
    QVNodeClassW *config = root.findChildTag(u"znttaginserterconfiguration", true);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->parent, &root);
    EXPECT_EQ(config->index, 2); // the comment and a line end come first

    const QVNodeStuff_Tag *tag = config->tag();
    ASSERT_EQ(tag->namespaces.count, 2u);
    // The default namespace is listed with an empty prefix. Names are held decoded, so they can
    // differ from the attribute's written value.
    EXPECT_EQ(tag->namespaces.at(0)->prefix.view(), u"");
    EXPECT_EQ(tag->namespaces.at(0)->namespaceName.view(), u"urn:x");
    EXPECT_TRUE(tag->namespaces.at(0)->attribute->valueIsPlain);
    EXPECT_EQ(tag->namespaces.at(1)->prefix.view(), u"a");
    EXPECT_EQ(tag->namespaces.at(1)->namespaceName.view(), u"urn:&a");

    QVNodeClassW *b = config->findChildTag(u"tag", true);
    ASSERT_NE(b, nullptr);
    const auto &attributes = b->tag()->attributes;
    // Slot 0 holds the tag's own name and has no value, so the attributes start at 1. Five entries
    // therefore mean four attributes.
    ASSERT_EQ(attributes.count, 5u);
    EXPECT_TRUE(attributes.at(0)->noValue);
    EXPECT_EQ(attributes.at(2)->view(), u"start");
    EXPECT_EQ(attributes.at(2)->writtenValue->view(), u"&lt;b&gt;"); // as written
    EXPECT_EQ(attributes.at(3)->writtenValue->view(), u"&lt;/b&gt;");
    EXPECT_EQ(attributes.at(4)->writtenValue->view(), u"Bold &amp; strong");

    // The second tag: its text is decoded and spans two lines.
    QVNodeClassW *p = nullptr;
    // findChildTag gave the first tag of this name, so the second has to be picked out by the
    // value of its first attribute. The type and the count are tested first, because tag() fits
    // only tag nodes and at(1) needs a second entry. On the way, each child's index must equal its
    // position in the list.
    for (uint32_t i = 0; i < config->children->count; ++i) {
        QVNodeClassW *c = config->children->at(i);
        EXPECT_EQ(c->index, int(i));
        if (c->type == QVNodeClassW::Tag && c->tag()->attributes.count > 1 &&
            c->tag()->attributes.at(1)->writtenValue->view() == u"p")
            p = c;
    }
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->children->count, 1u);
    const QVNodeClassW *text = p->children->at(0);
    ASSERT_EQ(text->type, QVNodeClassW::TextMulti);
    EXPECT_EQ(text->textMulti()->text->at(0)->view(), u"Paragraph \u00e9AA");
    EXPECT_EQ(text->textMulti()->text->at(1)->view(), u"second line");

    // Without this flag the test would also pass if no CDATA section had been loaded at all. Its
    // content is kept raw, so "<" and "&" are not decoded and the outer blanks stay.
    bool sawCData = false;
    for (uint32_t i = 0; i < config->children->count; ++i) {
        const QVNodeClassW *c = config->children->at(i);
        if (c->contentFlags == QVNodeClassW::CData) {
            sawCData = true;
            EXPECT_EQ(c->textOne()->text->view(), u" raw <text> & ");
        }
    }
    EXPECT_TRUE(sawCData);

    // Flag 4 drops text nodes: only the tags remain.
    QVNodeClassW tagsOnly;
    EXPECT_EQ(tagsOnly.loadNodeTreeFromFile(fixturePath("inserter.xml").c_str(), 7), 2);
    ASSERT_EQ(tagsOnly.children->count, 2u); // the comment and the root element
    QVNodeClassW *c2 = tagsOnly.findChildTag(u"znttaginserterconfiguration", true);
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->children->count, 3u); // two tags and the CDATA section
}

TEST(MarkupTree, TextReferencesAndBuildingByHand)
{
    FileStoreW text;
    StrStoreW *s = new StrStoreW(u"<a x=\"&amp;\">&amp;</a>");
    text.addText(s, 0);
    QVNodeClassW root;
    EXPECT_EQ(root.loadNodeTree(text, 1), 0);
    ASSERT_EQ(root.children->count, 1u);
    // Text content is decoded on loading, while writtenValue keeps the attribute as it stood in
    // the source. The store was filled with flag 0, so the decoding is the loader's work.
    EXPECT_EQ(root.children->at(0)->textOne()->text->view(), u"&");
    EXPECT_EQ(root.tag()->attributes.at(1)->writtenValue->view(), u"&amp;");

    // A NUL unit inside a one-line comment is part of the comment.
    FileStoreW withNul;
    const char16_t raw[] = u"<!-- a\0b -->x";
    StrStoreW *line = new StrStoreW(0, 16);
    // The array has 13 units and a closing zero, 14 in all. The length is given because the NUL at
    // index 6 would end an ordinary zero-terminated string. The expected view names its length of
    // 5 for the same reason.
    line->setStringAndStringLength(raw, 14);
    withNul.addText(line, 0);
    QVNodeClassW comment;
    EXPECT_EQ(comment.loadNodeTree(withNul, 1), 0);
    ASSERT_EQ(comment.type, QVNodeClassW::TextOne);
    EXPECT_EQ(comment.textOne()->text->view(), std::u16string_view(u" a\0b ", 5));

    QVNodeClassW tree;
    QVNodeClassW *a = tree.addChild(u"a", 0);
    // Flag 1 returns an existing child of that name and adds one only if there is none, as for "b"
    // next. Flag 0 just adds.
    EXPECT_EQ(tree.addChild(u"a", 1), a);
    QVNodeClassW *b = tree.addChild(u"b", 1);
    QVNodeClassW *c = tree.addChild(nullptr, 0);
    EXPECT_EQ(c->type, QVNodeClassW::Untyped);
    // Later children move down to close the gap: b goes from index 1 to 0 and c from 2 to 1.
    tree.removeChild(a);
    EXPECT_EQ(b->index, 0);
    EXPECT_EQ(c->index, 1);
    EXPECT_EQ(tree.findChildTag(nullptr, true), nullptr);
    b->addAttribute(u"xmlns:", 0, u"v", 0);   // no prefix: declares nothing
    // The value is given as written and decoded for the namespace name: "&#65;" becomes "A" and
    // "&lt;" becomes "<".
    b->addAttribute(u"xmlns:p", 0, u"&#65;&lt;", 0);
    ASSERT_EQ(b->tag()->namespaces.count, 1u);
    EXPECT_EQ(b->tag()->namespaces.at(0)->namespaceName.view(), u"A<");
    StrStoreW decoded(u"done");
    b->addAttribute(u"d", 0, &decoded, 8 | 2);
    // Slot 3, because the tag name and the two xmlns attributes come first. With these flags the
    // value counts as already decoded, so there is no written form.
    EXPECT_EQ(b->tag()->attributes.at(3)->decodedValue->view(), u"done");
    EXPECT_EQ(b->tag()->attributes.at(3)->writtenValue, nullptr);
}

// n must not be negative: it is converted to size_t for the reserve and would turn into a huge
// size.
std::u16string repeat(std::u16string_view part, int n)
{
    std::u16string out;
    out.reserve(part.size() * size_t(n));
    for (int i = 0; i < n; ++i)
        out += part;
    return out;
}

TEST(MarkupTree, DeepNestingNeitherCrashesNorOverflows)
{
    constexpr int depth = 100000;
    {
        FileStoreW text;
        StrStoreW *s = new StrStoreW((repeat(u"<a>", depth) + repeat(u"</a>", depth)).c_str());
        text.addText(s, 0);
        auto *root = new QVNodeClassW;
        EXPECT_EQ(root->loadNodeTree(text, 1), 0);
        // The root is the outermost tag, so counting starts at 1. The walk is a loop, as a
        // recursive one could itself overflow the stack.
        int levels = 1;
        for (const QVNodeClassW *n = root; n->children && n->children->count == 1; n = n->children->at(0))
            ++levels;
        EXPECT_EQ(levels, depth);
        // Deleting is part of the test: the destructor has to take down 100000 nested nodes
        // without running out of stack.
        delete root;
    }
}

TEST(MarkupTree, DeepNestingCutShort)
{
    constexpr int depth = 100000;
    {
        // Cut short: the innermost tag gives -6, every tag around it -2.
        FileStoreW text;
        StrStoreW *s = new StrStoreW(repeat(u"<a>\n", depth).c_str());
        text.addText(s, 0);
        QVNodeClassW root;
        EXPECT_EQ(root.loadNodeTree(text, 3), -2);
        ASSERT_NE(root.errors, nullptr);
        EXPECT_EQ(root.errors->code, 2004120702);
        // The innermost tag's message must still be in the root's text after passing up through
        // every level.
        EXPECT_TRUE(contains(errorText(root), u"ran into end of file before end tag for \"a\"."));
    }
}

} // namespace
