// The seeded-fault corpus: each file holds one fault, and the engine must
// report it (an error or a warning) on one of the lines the list gives.
// Clean sheets and scripts must give no message at all.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vandrel::test;

namespace {

struct Seeded {
    std::string path;
    int32_t first = 0, last = 0;
};

std::vector<Seeded> seededFaults()
{
    std::ifstream in(fixture("validator/fixtures/seeded/faults.txt"));
    std::vector<Seeded> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Seeded s;
        fields >> s.path >> s.first >> s.last;
        out.push_back(s);
    }
    return out;
}

class SeededFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loaded()) << engine.loadError();
        // The checks of style sheets and scripts inside pages are options.
        engine.ZNTSetFlag(engine.config(), 1022, 0x1, 1);
        engine.ZNTSetFlag(engine.config(), 1032, 0x10000, 1);
    }

    JobOutcome check(const std::string &relative)
    {
        const auto path = fixture("validator/fixtures/seeded/" + relative);
        return engine.run(ENGINE_JOB_VALIDATE, linesOf(readBytes(path)), u16of(path.string()));
    }

    EngineClient engine{engineLibraryPath()};
};

std::string listed(const JobOutcome &o)
{
    std::string out;
    for (const auto &m : o.messages)
        out += "  " + std::to_string(m.type) + " " + std::to_string(m.line) + ":" + std::to_string(m.character) +
               " " + utf8of(m.text) + "\n";
    return out;
}

TEST_F(SeededFaults, EachFaultIsFoundOnItsLine)
{
    const std::vector<Seeded> faults = seededFaults();
    ASSERT_FALSE(faults.empty());
    for (const Seeded &s : faults) {
        const JobOutcome o = check(s.path);
        bool found = false;
        for (const auto &m : o.messages)
            found = found || ((m.type == 1 || m.type == 2) && m.line >= s.first && m.line <= s.last);
        EXPECT_TRUE(found) << s.path << " (line " << s.first << "-" << s.last << ") gave:\n" << listed(o);
    }
}

TEST_F(SeededFaults, CleanSheetsAndScriptsGiveNoMessage)
{
    const auto folder = fixture("validator/fixtures/seeded/clean");
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const JobOutcome o = check("clean/" + name);
        EXPECT_TRUE(o.messages.empty()) << name << " gave:\n" << listed(o);
        ++files;
    }
    EXPECT_GT(files, 0u);
}

} // namespace
