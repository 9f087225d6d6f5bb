/*
 * Decides whether a script is to be read as a module, as CommonJS or as possibly either. The
 * extension settles it first; otherwise, for an absolute path, packageTypeAbove climbs the folders
 * to the nearest package.json and packageTypeOf reads its "type". The JSON reader checks the whole
 * text with a single cursor, i_, that its methods move forward. Whatever cannot be settled becomes
 * Unnamed and ends as the goal that allows both.
 */
#include "ScriptGoal.h"

#include "RegularFile.h"
#include "Text.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zntengine {
namespace {

// A package.json larger than this is no real one; it is not read.
constexpr int64_t kMaxPackageJsonBytes = int64_t(1) << 20;

// Reads JSON without recursion (nesting is kept on a stack of its own) and
// keeps the string value of the top-level object's "type".
class PackageJsonReader {
public:
    // Only a view is kept, so the text must outlive the reader. The cursor is never reset: one
    // reader serves one read().
    explicit PackageJsonReader(std::string_view json) : s_(json) {}

    // Takes turns between a value and what may follow it. For {"type":"module"} the first value
    // opens the object, the second stores "module", then the brace empties open_ and the loop
    // ends.
    PackageType read()
    {
        if (s_.starts_with("\xEF\xBB\xBF"))
            i_ = 3;
        bool wantValue = true;
        while (true) {
            blanks();
            if (wantValue) {
                if (!value())
                    return PackageType::Unnamed;
                // After an opening bracket an entry must follow. A comma sets the same demand, so
                // "[1,]" fails when value() meets the bracket.
                wantValue = opened_;
                continue;
            }
            if (open_.empty())
                break;
            if (i_ >= s_.size())
                return PackageType::Unnamed;
            const char c = s_[i_++];
            if (c == ',')
                wantValue = true;
            else if (c == (open_.back() == '{' ? '}' : ']'))
                open_.pop_back();
            else
                return PackageType::Unnamed;
        }
        // Anything left after the top-level value makes the text invalid, even if a type was
        // already found.
        if (i_ != s_.size())
            return PackageType::Unnamed;
        return type_ == "module" ? PackageType::Module
               : type_ == "commonjs" ? PackageType::CommonJs
                                     : PackageType::Unnamed;
    }

private:
    // One value (inside an object, one member). A container is opened and
    // opened_ tells whether an entry must follow (false: it closed at once).
    bool value()
    {
        opened_ = false;
        bool typeValue = false;
        if (!open_.empty() && open_.back() == '{') {
            std::string key;
            if (!string(&key))
                return false;
            blanks();
            if (i_ >= s_.size() || s_[i_++] != ':')
                return false;
            blanks();
            // A depth of 1 means the top-level object: in {"a":{"type":"module"}} the inner key is
            // met at depth 2 and ignored.
            typeValue = open_.size() == 1 && key == "type";
        }
        if (i_ >= s_.size())
            return false;
        const char c = s_[i_];
        if (c == '"') {
            std::string text;
            if (!string(&text))
                return false;
            if (typeValue)
                type_ = std::move(text);
            return true;
        }
        // The last "type" wins, so one that is not a string wipes an earlier one:
        // {"type":"module","type":1} is Unnamed.
        if (typeValue)
            type_.clear();
        if (c == '{' || c == '[') {
            ++i_;
            blanks();
            if (i_ < s_.size() && s_[i_] == (c == '{' ? '}' : ']')) {
                ++i_;
                return true;
            }
            open_.push_back(c);
            opened_ = true;
            return true;
        }
        // Trying these in turn works because a literal that does not match leaves i_ where it was.
        return literal("true") || literal("false") || literal("null") || number();
    }

    void blanks()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }

    bool literal(std::string_view word)
    {
        if (s_.substr(i_, word.size()) != word)
            return false;
        i_ += word.size();
        return true;
    }

    bool digits()
    {
        const size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9')
            ++i_;
        return i_ > start;
    }

    bool number()
    {
        if (i_ < s_.size() && s_[i_] == '-')
            ++i_;
        // A leading zero stands alone: "01" ends after the 0, and read() then refuses the 1 as
        // neither comma nor bracket.
        if (i_ < s_.size() && s_[i_] == '0')
            ++i_;
        else if (!digits())
            return false;
        // The comma operator steps over the point first, so that at least one digit must follow
        // it.
        if (i_ < s_.size() && s_[i_] == '.' && (++i_, !digits()))
            return false;
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-'))
                ++i_;
            return digits();
        }
        return true;
    }

    int hex4()
    {
        // i_ never passes the end of the text, so this unsigned subtraction cannot wrap.
        if (s_.size() - i_ < 4)
            return -1;
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (d < 0)
                return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // A string; its value (escapes read) goes to out.
    bool string(std::string *out)
    {
        if (i_ >= s_.size() || s_[i_] != '"')
            return false;
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"')
                return true;
            // Without the cast, bytes of UTF-8 text above 0x7F would be negative where char is
            // signed and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (i_ >= s_.size())
                return false;
            const char e = s_[i_++];
            static constexpr std::string_view kEscapes = "\"\\/bfnrt";
            static constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
            // The two strings go by the same index: "n" is at 5 in the first, and the line feed at
            // 5 in the second.
            if (const size_t k = kEscapes.find(e); k != std::string_view::npos) {
                out->push_back(kMeanings[k]);
                continue;
            }
            if (e != 'u')
                return false;
            const int unit = hex4();
            if (unit < 0)
                return false;
            // Only ASCII words are looked for: any other character stands as
            // one no JSON string holds unescaped.
            out->push_back(unit < 0x80 ? char(unit) : '\x01');
        }
        return false;
    }

    std::string_view s_;
    size_t i_ = 0;
    std::vector<char> open_; // the open containers, '{' or '['
    bool opened_ = false;
    std::string type_;
};

bool isLocalPath(std::u16string_view name)
{
    return name.starts_with(u"/");
}

std::string parentOf(const std::string &path)
{
    // "/a/b" gives "/a", and "/a" gives "/". The root is its own parent, so a caller that climbs
    // must stop there itself.
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The type of the package the file at the native path belongs to.
PackageType packageTypeAbove(const std::string &file)
{
    // node goes by where the file really is, past symbolic links.
    std::string path = file;
    // realpath gives null for a file that does not exist; the path is then used as it came. Its
    // buffer is allocated by the call and must be freed here.
    if (char *real = ::realpath(file.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    for (std::string folder = parentOf(path);; folder = parentOf(folder)) {
        // A package inside node_modules must not take its type from the project around it: for
        // /p/node_modules/x/a.js the folder x is tried, and /p/package.json is never reached.
        if (folder.ends_with("/node_modules"))
            return PackageType::Unnamed;
        std::string json;
        switch (readRegularFile((folder == "/" ? "" : folder) + "/package.json", kMaxPackageJsonBytes, json)) {
        // The nearest readable package.json ends the climb, even when it names no type.
        case FileRead::Read:
            return packageTypeOf(json);
        case FileRead::TooLarge:
            return PackageType::Unnamed;
        case FileRead::NotOpened:
        case FileRead::NotRegular:
            break;
        }
        if (folder == "/")
            return PackageType::Unnamed;
    }
}

} // namespace

PackageType packageTypeOf(std::string_view json)
{
    return PackageJsonReader(json).read();
}

ZntJsGoal scriptGoalOf(std::u16string_view documentName, std::u16string_view extension)
{
    if (extension == u"mjs")
        return ZNT_JS_MODULE;
    if (extension == u"cjs")
        return ZNT_JS_COMMONJS;
    // Names that are not absolute paths have no folders to search, so both goals stay open.
    if (!isLocalPath(documentName))
        return ZNT_JS_COMMONJS_OR_MODULE;
    switch (packageTypeAbove(toUtf8(documentName))) {
    case PackageType::Module:
        return ZNT_JS_MODULE;
    case PackageType::CommonJs:
        return ZNT_JS_COMMONJS;
    case PackageType::Unnamed:
        break;
    }
    return ZNT_JS_COMMONJS_OR_MODULE;
}

} // namespace zntengine
