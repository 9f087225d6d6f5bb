// The encoding list: rows per mode, choosing rows and what an open asks for.
#include "documents/EncodingChoices.h"
#include "foundation/CodePages.h"

#include <gtest/gtest.h>

using documents::EncodingChoices;

TEST(EncodingChoices, OpenAndSaveRowsAndChoices) {
    EncodingChoices c;
    c.setMode(EncodingChoices::Open);
    ASSERT_FALSE(c.rows().empty());
    EXPECT_EQ(c.rows()[0].codePage, -1);
    EXPECT_TRUE(c.rows()[0].description == u"Unicode (autodetect)");
    bool autodetect = false;
    EXPECT_EQ(c.openCodePage(autodetect), 0);
    EXPECT_TRUE(autodetect);
    c.selectCodePage(1200);
    EXPECT_EQ(c.selectedCodePage(), 1200);
    EXPECT_EQ(c.openCodePage(autodetect), 1200);
    EXPECT_FALSE(autodetect);
    c.selectCodePage(999999); // unknown: the choice stays
    EXPECT_EQ(c.selectedCodePage(), 1200);

    // Save mode drops the autodetect row and what cannot be written.
    c.setMode(EncodingChoices::Save);
    EXPECT_EQ(c.selectedRow(), 0);
    for (const auto &row : c.rows()) {
        EXPECT_NE(row.codePage, -1);
        EXPECT_TRUE(canEncodeCodePage(static_cast<unsigned>(row.codePage))) << row.codePage;
    }
    c.selectCodePage(1252);
    EXPECT_FALSE(c.preambleEnabled());
    c.selectCodePage(65001);
    EXPECT_TRUE(c.preambleEnabled());
    c.setMode(EncodingChoices::Save); // same mode: nothing rebuilt
    EXPECT_EQ(c.selectedCodePage(), 65001);
    c.setMode(EncodingChoices::Open);
    EXPECT_EQ(c.rows()[0].codePage, -1);
}
