// The inserter files the build lays into the program folder: each loads
// without errors, is well-formed XML, and keeps the rules that make its
// toolbar usable.
#include "editing/InserterConfig.h"
#include "editing/InserterMenuModel.h"
#include "test_env.h"

#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <set>

using namespace vandrel::editing;

namespace {

std::string utf8(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString(); }

const char *const kFiles[] = {"taginsertercfg.txt", "cssinsertercfg.txt", "userinsertercfg.txt",
                              "javascriptinsertercfg.txt", "phpinsertercfg.txt"};

// Walks the menu tree depth first. Separators pass unchecked, and so does the node handed in,
// because only its children are looked at. The path grows by one caption per level, such as
// "taginsertercfg.txt > &Inserter", so a failure names the exact entry.
void checkMenus(const InserterMenuNode &node, const std::string &path)
{
    for (const auto &child : node.children) {
        if (child->kind == InserterMenuNode::Kind::Item) {
            EXPECT_FALSE(child->hint.empty()) << path << " > " << utf8(child->caption) << " has no hint";
        }
        if (child->kind == InserterMenuNode::Kind::Menu) {
            EXPECT_FALSE(child->hint.empty()) << path << " > " << utf8(child->caption) << " is not described";
            EXPECT_FALSE(child->children.empty()) << path << " > " << utf8(child->caption) << " is empty";
            checkMenus(*child, path + " > " + utf8(child->caption));
        }
    }
}

TEST(InserterFiles, EveryShippedFileLoadsAndIsUsable)
{
    for (const char *name : kFiles) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = vandrel::test::programDir() / name;
        const std::string bytes = vandrel::test::readBytes(file);
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // or npos. The newline in the pattern also rules out a CR after the declaration.
        EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && c < 0x7f; }));

        // Well-formed XML as any XML reader sees it.
        QXmlStreamReader xml(QByteArray::fromStdString(bytes));
        // A parse error also makes atEnd() true, so the loop ends on a broken file and the error
        // is checked after it.
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " on line " << xml.lineNumber();

        PointerArrayManagerT<ticlass> *items = nullptr;
        ErrorStoreW errors;
        const std::u16string path = QString::fromStdString(file.string()).toStdU16String();
        // An ASSERT, not an EXPECT, because the lines below use the array.
        ASSERT_EQ(loadInserterConfig(items, path.c_str(), &errors), 0);
        // Owned from here on, so a failed ASSERT further down, which returns early, still frees
        // the array.
        std::unique_ptr<PointerArrayManagerT<ticlass>> owned(items);
        EXPECT_FALSE(errors.isSet);
        // The checks on the last entries index from n - 4 in unsigned arithmetic, which would wrap
        // round on a shorter list.
        ASSERT_GT(items->extent(), 5u);

        const auto menu = buildInserterMenu(items);
        checkMenus(*menu, name);
        std::set<QString> topCaptions;
        for (const auto &top : menu->children)
            EXPECT_TRUE(topCaptions.insert(QString::fromStdU16String(top->caption).toLower()).second)
                << utf8(top->caption) << " differs from another menu only in case";

        // Every item inserts something that splits where it should, and
        // case-sensitive texts are never upper-cased.
        const bool html = std::string(name) == "taginsertercfg.txt" || std::string(name) == "userinsertercfg.txt";
        for (uint32_t i = 0; i < items->extent(); ++i) {
            const ticlass &item = *items->at(i);
            // Separators, the inserter's own commands and entries without text insert nothing, so
            // the rules for texts don't apply to them.
            if (item.isSeparator() || item.command > 0 || item.insertTextView().empty())
                continue;
            SCOPED_TRACE(utf8(item.captionText()));
            // In the two HTML files either bit is enough, since the test below passes when one bit
            // of the mask is set. The other files must carry NeverUpperCase itself.
            const uint32_t caseFlags = html ? ticlass::NeverUpperCase | ticlass::NoUpperCaseInXhtml
                                            : uint32_t(ticlass::NeverUpperCase);
            EXPECT_TRUE(item.flags & caseFlags);
            if (item.hasPerLineTexts()) {
                // The bar divides the text into start and end. Without it there is no place
                // between them for the wrapped lines.
                EXPECT_NE(item.insertTextView().find(u'|'), std::u16string_view::npos);
            }
        }

        // The inserter's own menu comes last: edit, reload, a separator, hide.
        const uint32_t n = items->extent();
        EXPECT_EQ(items->at(n - 4)->command, 1);
        EXPECT_EQ(items->at(n - 4)->image, 2);
        EXPECT_EQ(items->at(n - 3)->command, 2);
        EXPECT_EQ(items->at(n - 3)->image, 3);
        EXPECT_TRUE(items->at(n - 2)->isSeparator());
        EXPECT_TRUE(items->at(n - 1)->flags & ticlass::HidesToolbar);
        EXPECT_EQ(utf8(menu->children.back()->caption), "&Inserter");
    }
}

} // namespace
