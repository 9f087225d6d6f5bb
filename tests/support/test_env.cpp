/*
 * Moves a test's environment into a temporary folder and offers helpers to find, read, write and
 * compare test files. The FreshEnvironment constructor makes the root, saves the old variables and
 * only then sets the new ones; the destructor restores them before it deletes the tree. The
 * environment belongs to the whole process, so overlapping instances must end in reverse order.
 * The path and byte helpers keep no state.
 */
#include "test_env.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace vandrel::test {

namespace {
// Each variable the constructor sets must be listed here too: the destructor restores just these.
const char *const kVariables[] = {
    "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
    "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "VANDREL_REGISTRY_DIR",
};

std::filesystem::path makeTempRoot()
{
    const char *base = std::getenv("VANDREL_TEST_TMP");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/vandrel-test-XXXXXX";
    // mkdtemp() replaces the X's inside templ itself, so the same string then holds the real path.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot make a temporary folder for the test");
    return templ;
}
// Through Qt's own environment calls, which take the lock its readers take:
// QtTest's watchdog thread reads its timeout while a test's init() runs,
// and a plain setenv() racing with that read can crash the test.
void setVariable(const char *name, const char *value)
{
    qputenv(name, QByteArray(value));
}
} // namespace

FreshEnvironment::FreshEnvironment() : root_(makeTempRoot())
{
    for (const char *name : kVariables) {
        // An unset variable is kept as nullopt, apart from one set to an empty string, so that the
        // destructor can unset it again.
        const char *value = std::getenv(name);
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    const std::pair<const char *, std::filesystem::path> values[] = {
        {"HOME", root_ / "home"},
        {"XDG_CONFIG_HOME", root_ / "home/.config"},
        {"XDG_DATA_HOME", root_ / "home/.local/share"},
        {"XDG_CACHE_HOME", root_ / "home/.cache"},
        {"XDG_STATE_HOME", root_ / "home/.local/state"},
        {"XDG_RUNTIME_DIR", root_ / "run"},
        {"TMPDIR", root_ / "tmp"},
        {"VANDREL_REGISTRY_DIR", registryDir()},
    };
    for (const auto &[name, dir] : values) {
        std::filesystem::create_directories(dir);
        setVariable(name, dir.c_str());
    }
    // Replaces whatever mode the umask left with 0700, which the XDG specification demands of the
    // runtime folder.
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
}

FreshEnvironment::~FreshEnvironment()
{
    for (const auto &[name, value] : saved_) {
        if (value)
            setVariable(name.c_str(), value->c_str());
        else
            qunsetenv(name.c_str());
    }
    // A destructor must not throw, so the clean-up reports through ec; what cannot be deleted
    // stays behind silently.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory() follows links, so without the symlink test a link could change the mode
        // of a folder outside root_. The mode is widened before increment() steps into the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path sourceDir()
{
    // A non-empty variable wins over the path compiled in.
    const char *dir = std::getenv("VANDREL_SOURCE_DIR");
    if (dir && *dir)
        return dir;
#ifdef VANDREL_SOURCE_DIR_FALLBACK
    return VANDREL_SOURCE_DIR_FALLBACK;
#else
    throw std::runtime_error("VANDREL_SOURCE_DIR is not set");
#endif
}

std::filesystem::path fixture(const std::string &relative)
{
    return sourceDir() / "tests" / relative;
}

std::filesystem::path programDir()
{
    const char *dir = std::getenv("VANDREL_PROGRAM_DIR");
    if (dir && *dir)
        return dir;
#ifdef VANDREL_PROGRAM_DIR_FALLBACK
    return VANDREL_PROGRAM_DIR_FALLBACK;
#else
    throw std::runtime_error("VANDREL_PROGRAM_DIR is not set");
#endif
}

std::string readBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path &file, const std::string &bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string firstDifference(const std::string &expected, const std::string &actual)
{
    if (expected == actual)
        return {};
    size_t i = 0;
    // Stops at the end of the shorter string, so a prefix differs at its own length: "abc" against
    // "ab" gives 2.
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    auto hex = [](const std::string &s, size_t from) {
        std::ostringstream out;
        static const char digits[] = "0123456789abcdef";
        for (size_t k = from; k < s.size() && k < from + 8; ++k) {
            // Without the cast a byte from 0x80 up could be negative, and so would be the index
            // into digits.
            auto b = static_cast<unsigned char>(s[k]);
            out << digits[b >> 4] << digits[b & 15] << ' ';
        }
        return out.str();
    };
    // Up to four bytes of context: a difference at 10 shows bytes 6 to 13, one at 2 starts from 0.
    size_t from = i >= 4 ? i - 4 : 0;
    std::ostringstream out;
    out << "first difference at byte " << i << " (expected " << expected.size()
        << " bytes, got " << actual.size() << "); expected from " << from << ": "
        << hex(expected, from) << "| got: " << hex(actual, from);
    return out.str();
}

} // namespace vandrel::test
