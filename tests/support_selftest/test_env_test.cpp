// The harness itself: each test must see a home of its own.
#include "test_env.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
// Carries the first test's home to the next one, which works only when both run in one process.
std::string g_firstHome;

TEST(FreshEnvironment, EveryTestHasItsOwnHomeAndStore)
{
    const char *home = std::getenv("HOME");
    const char *reg = std::getenv("VANDREL_REGISTRY_DIR");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(reg, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(home));
    EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), std::string(home) + "/.config");
    g_firstHome = home;
    // Bait for the next test, which must not find this file in its own home.
    vandrel::test::writeBytes(std::filesystem::path(home) / "left-behind", "x");
}

TEST(FreshEnvironment, NothingCarriesOverFromTheTestBefore)
{
    const std::string home = std::getenv("HOME");
    // Empty when the test above has not run in this process, as under a filter; then there is no
    // old home to compare.
    if (!g_firstHome.empty()) {
        EXPECT_NE(home, g_firstHome);
        EXPECT_FALSE(std::filesystem::exists(g_firstHome));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(home) / "left-behind"));
}

TEST(FirstDifference, NamesTheOffsetAndBytes)
{
    using vandrel::test::firstDifference;
    EXPECT_EQ(firstDifference("abc", "abc"), "");
    // Both start with "ab", then 0d meets 0a at offset 2.
    const std::string d = firstDifference(std::string("ab\r\n", 4), std::string("ab\n", 3));
    EXPECT_NE(d.find("byte 2"), std::string::npos) << d;
    EXPECT_NE(d.find("0d"), std::string::npos) << d;
    EXPECT_NE(firstDifference("abc", "ab").find("byte 2"), std::string::npos);
}
} // namespace
