// Every help page the program ships, and their style sheet, pass the
// program's own engine without errors, as the user would check them.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vandrel::test;

namespace {

// Keeps the messages of type 1, the errors, each as "line:character text" on a line of its own,
// for the output of a failed check. Warnings and notes are left out, so the result is empty when a
// page has none of the errors.
std::string describeErrors(const JobOutcome &outcome)
{
    std::string out;
    for (const auto &m : outcome.messages)
        if (m.type == 1)
            out += std::to_string(m.line) + ":" + std::to_string(m.character) + " " + utf8of(m.text) + "\n";
    return out;
}

std::string readText(const std::filesystem::path &path)
{
    // Read in binary, so the line ends reach linesOf as they stand in the file. A file that can't
    // be opened gives an empty string, not an exception.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(HelpPages, EveryShippedPageValidatesWithoutErrors)
{
    EngineClient engine(engineLibraryPath());
    ASSERT_TRUE(engine.loaded()) << engine.loadError();
    const std::filesystem::path folder = programDir() / "Documentation";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int pages = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path &path = entry.path();
        const std::string extension = path.extension().string();
        int32_t type = 0;
        if (extension == ".htm" || extension == ".html")
            type = ENGINE_JOB_VALIDATE;
        else if (extension == ".css")
            type = ENGINE_JOB_VALIDATE_CSS;
        else
            continue;
        // Style sheets count too. The check after the loop needs this number: a folder without
        // matching files would otherwise pass with nothing validated.
        ++pages;
        const JobOutcome outcome = engine.run(type, linesOf(readText(path)), u16of(path.string()));
        EXPECT_GE(outcome.runResult, 0) << path;
        EXPECT_EQ(outcome.errors, 0) << path << "\n" << describeErrors(outcome);
    }
    EXPECT_GT(pages, 0) << "no help pages in " << folder;
}
