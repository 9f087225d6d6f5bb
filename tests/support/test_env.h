// Test support: every test runs in a world of its own.
//
// FreshEnvironment points HOME, the XDG folders and the registry store at a
// new temporary folder, and puts the old values back when it goes away. The
// GoogleTest main installs one around every test; QtTest programs make one in
// init().
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vandrel::test {

class FreshEnvironment {
public:
    FreshEnvironment();
    ~FreshEnvironment();
    FreshEnvironment(const FreshEnvironment &) = delete;
    FreshEnvironment &operator=(const FreshEnvironment &) = delete;

    // The temporary folder that stands in for the user's home.
    const std::filesystem::path &root() const { return root_; }
    // Where VANDREL_REGISTRY_DIR points.
    std::filesystem::path registryDir() const { return root_ / "registry"; }

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// The source tree (for fixtures): VANDREL_SOURCE_DIR, set by CTest.
std::filesystem::path sourceDir();
// A fixture file under tests/, e.g. fixture("foundation/utf8.txt").
std::filesystem::path fixture(const std::string &relative);
// The program folder of the build (engine library, schemes, ...).
std::filesystem::path programDir();

// Whole file as bytes; throws std::runtime_error when unreadable.
std::string readBytes(const std::filesystem::path &file);
void writeBytes(const std::filesystem::path &file, const std::string &bytes);

// For comparing byte strings in assertions: "" when equal, otherwise a text
// naming the first differing offset and the bytes around it.
std::string firstDifference(const std::string &expected, const std::string &actual);

} // namespace vandrel::test
