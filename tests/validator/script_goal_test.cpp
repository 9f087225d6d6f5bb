// Scripts are read as node reads them: ".mjs" is a module, ".cjs" CommonJS
// (the body of a function, so a top-level return is fine), and a .js file is
// what the "type" of the nearest package.json says. Where nothing says, the
// file is CommonJS, or a module when only a module could hold it.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace vandrel::test;
namespace fs = std::filesystem;

namespace {

enum class ReadAs { Module, CommonJs, Either };

std::string nameOf(ReadAs r)
{
    return r == ReadAs::Module ? "a module" : r == ReadAs::CommonJs ? "CommonJS" : "CommonJS or a module";
}

class ScriptGoal : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.loaded()) << engine.loadError(); }

    // The errors of a script checked under the document name.
    std::vector<EngineMessage> errors(const std::string &script, const std::u16string &name)
    {
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE_JAVASCRIPT, linesOf(script), name);
        std::vector<EngineMessage> out;
        for (const EngineMessage &m : o.messages)
            if (m.type == 1)
                out.push_back(m);
        return out;
    }

    // How a document of that name is read: a top-level await needs a
    // module, a top-level return needs CommonJS.
    ReadAs readAs(const std::u16string &name)
    {
        const bool awaitFails = !errors("await Promise.resolve();\n", name).empty();
        const bool returnFails = !errors("if (typeof window === 'object') return;\n", name).empty();
        EXPECT_FALSE(awaitFails && returnFails) << utf8of(name);
        return returnFails ? ReadAs::Module : awaitFails ? ReadAs::CommonJs : ReadAs::Either;
    }

    ReadAs readAsFile(const fs::path &file) { return readAs(u16of(file.string())); }

    static void write(const fs::path &file, const std::string &bytes)
    {
        fs::create_directories(file.parent_path());
        writeBytes(file, bytes);
    }

    // A fresh folder in the test's own home, with a package.json naming no
    // type, so that nothing above it decides.
    fs::path root()
    {
        const fs::path r = fs::path(std::getenv("HOME")) / "work";
        write(r / "package.json", "{\"name\": \"top\"}");
        return r;
    }

    EngineClient engine{engineLibraryPath()};
};

TEST_F(ScriptGoal, TheExtensionOrTheNearestPackageJsonDecides)
{
    const fs::path r = root();
    write(r / "esm/package.json", "{\"name\": \"esm\", \"type\": \"module\"}");
    write(r / "esm/deep/er/a.js", "");
    write(r / "cjs/package.json", "{\"type\": \"commonjs\"}");
    // A folder named package.json is no package file: the search goes on up.
    fs::create_directories(r / "esm/odd/package.json");
    fs::create_directory_symlink(r / "esm/deep", r / "linked");
    struct Case {
        fs::path file;
        ReadAs expected;
    } const cases[] = {
        {r / "a.js", ReadAs::Either},
        {r / "a.mjs", ReadAs::Module},
        {r / "a.cjs", ReadAs::CommonJs},
        {r / "esm/deep/er/a.js", ReadAs::Module},
        {r / "esm/a.cjs", ReadAs::CommonJs},
        {r / "esm/odd/a.js", ReadAs::Module},
        // The search stops at a node_modules folder, as node's does.
        {r / "esm/node_modules/dep/a.js", ReadAs::Either},
        {r / "cjs/a.js", ReadAs::CommonJs},
        {r / "cjs/a.mjs", ReadAs::Module},
        // A link is read where its target lies.
        {r / "linked/er/a.js", ReadAs::Module},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nameOf(readAsFile(c.file)), nameOf(c.expected)) << c.file;
    // Documents with no file to start from: unsaved, from the web.
    EXPECT_EQ(nameOf(readAs(u"Not Available")), nameOf(ReadAs::Either));
    EXPECT_EQ(nameOf(readAs(u"https://example.com/app.js?v=2")), nameOf(ReadAs::Either));
    EXPECT_EQ(nameOf(readAs(u"https://example.com/app.mjs")), nameOf(ReadAs::Module));
    EXPECT_EQ(nameOf(readAs(u"https://example.com/app.cjs#x")), nameOf(ReadAs::CommonJs));
}

TEST_F(ScriptGoal, OnlyAWellFormedTypeCounts)
{
    const std::string big = "{\"type\": \"module\", \"pad\": \"" + std::string(1100000, 'x') + "\"}";
    struct Case {
        std::string json;
        ReadAs expected;
    } const cases[] = {
        {"{\"type\":\"module\"}", ReadAs::Module},
        {"\xEF\xBB\xBF {\r\n\t\"type\" : \"module\" }\n", ReadAs::Module},
        {"{\"typ\\u0065\": \"modul\\u0065\"}", ReadAs::Module},
        {"{\"a\": [1, -0.5e+3, true, false, null, {\"type\": \"commonjs\"}, \"\\\"\\n\"], \"type\": \"module\"}",
         ReadAs::Module},
        {"{\"type\":\"commonjs\"}", ReadAs::CommonJs},
        {"{\"type\": \"module\", \"type\": \"commonjs\"}", ReadAs::CommonJs}, // the last one wins
        // Not a type of the package.
        {"{\"exports\": {\"type\": \"module\"}}", ReadAs::Either},
        {"{\"type\": [\"module\"]}", ReadAs::Either},
        {"{\"type\": \"module\", \"type\": null}", ReadAs::Either},
        {"{\"type\": \"Module\"}", ReadAs::Either},
        {"[\"type\", \"module\"]", ReadAs::Either},
        // Not JSON: read as if no type were named.
        {"", ReadAs::Either},
        {"{\"type\": \"module\",}", ReadAs::Either},
        {"{\"type\": \"module\"", ReadAs::Either},
        {"{\"type\": \"module\"} x", ReadAs::Either},
        {"{type: \"module\"}", ReadAs::Either},
        {"{\"a\": 01, \"type\": \"module\"}", ReadAs::Either},
        {"{\"a\": \"\x01\", \"type\": \"module\"}", ReadAs::Either},
        {"{\"a\": \"\\x\", \"type\": \"module\"}", ReadAs::Either},
        {"{\"type\": \"module\", \"a\": [" + std::string(200000, '[') + "}", ReadAs::Either},
        {big, ReadAs::Either}, // past any real package.json's size: not read
    };
    const fs::path r = root();
    int n = 0;
    for (const Case &c : cases) {
        const fs::path folder = r / ("p" + std::to_string(++n));
        write(folder / "package.json", c.json);
        EXPECT_EQ(nameOf(readAsFile(folder / "a.js")), nameOf(c.expected)) << c.json.substr(0, 80);
    }
}

TEST_F(ScriptGoal, ErrorsSitWhereTheyAreInEachReading)
{
    struct Case {
        const char *name;
        const char *script;
        std::vector<EngineMessage> expected;
    } const cases[] = {
        // CommonJS: the function node wraps around the file adds no line.
        {"/s/a.cjs", "#!/usr/bin/env node\nif (!module.parent) return;\nlet x = 1 +* 2;",
         {{1, 3, 12, 1, 0, u"Expected expression, got '*'."}}},
        // A "}" that closes nothing would close that function.
        {"/s/b.cjs", "a();\n}\nb();", {{1, 2, 1, 1, 0, u"Unexpected '}': nothing is open here."}}},
        // Names the function gives may be declared again in a module.
        {"/s/c.js", "let require = 1;\nexport default require;", {}},
        {"/s/d.cjs", "let require = 1;", {{1, 1, 5, 7, 0, u"Redeclaration of formal parameter require."}}},
        // Module syntax in a file that names no type makes it a module, with
        // a module's rules.
        {"/s/e.js", "import x from './x.js';\nwith (x) {}",
         {{1, 2, 1, 4, 0, u"Strict mode code may not contain 'with' statements."}}},
        {"/s/f.js", "for await (const line of lines) print(line);", {}},
        // Import attributes, and the older assertions; a column after them
        // on their line is the document's.
        {"/s/g.mjs",
         "import data from './d.json' with { type: 'json' };\nimport css from './c.css' assert {type: 'css'};\n"
         "export { data, css };\nexport * from './e.json' with {type: 'json'};\nconst m = import('./m.json', "
         "{with: {type: 'json'}});",
         {}},
        {"/s/h.mjs", "import a from './a.json' with {type: 'json'}; a = 1 +* 2;",
         {{1, 1, 54, 1, 0, u"Expected expression, got '*'."}}},
        {"/s/i.mjs", "import a from './a.json'\n  with {type: json}; a();",
         {{1, 2, 15, 4, 0, u"Expected string literal."}}},
        {"/s/j.mjs", "import a from './a.json' with {type: 'json'};\nx = 'a' with {b};",
         {{1, 2, 9, 4, 0, u"Unexpected token: keyword 'with'."}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errors(c.script, u16of(c.name)), c.expected) << c.name << ": " << c.script;
}

} // namespace
