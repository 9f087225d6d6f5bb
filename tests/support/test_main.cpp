// GoogleTest main for every GUI-free test program: each test gets its own
// HOME, XDG folders and registry store.
#include "test_env.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
class FreshEnvironmentPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override
    {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
    }
    void OnTestEnd(const testing::TestInfo &) override { env_.reset(); }
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
};
} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshEnvironmentPerTest);
    return RUN_ALL_TESTS();
}
