// Validation of HTML 4.01 and XHTML 1.x documents against their DTDs with
// OpenSP, from the local catalogs of the W3C DTD collection: only doctypes
// whose public identifier the catalog maps are read, the document's own
// system identifier is dropped (so nothing is ever fetched), and the parser
// reads no file outside the DTD folder and the document's private copy.
#include "SgmlCheck.h"

#include "Text.h"

#include <OpenSP/EventGenerator.h>
#include <OpenSP/ParserEventGeneratorKit.h>
#include <OpenSP/SGMLApplication.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace zntengine {
namespace {

const char *const kDtdFolder = "/usr/share/xml/w3c-sgml-lib/schema/dtd";

struct KnownDoctype {
    const char16_t *publicId; // ASCII lower case
    bool xml;
};

const KnownDoctype kKnownDoctypes[] = {
    {u"-//w3c//dtd html 4.01//en", false},
    {u"-//w3c//dtd html 4.01 transitional//en", false},
    {u"-//w3c//dtd html 4.01 frameset//en", false},
    {u"-//w3c//dtd xhtml 1.0 strict//en", true},
    {u"-//w3c//dtd xhtml 1.0 transitional//en", true},
    {u"-//w3c//dtd xhtml 1.0 frameset//en", true},
    {u"-//w3c//dtd xhtml 1.1//en", true},
};

std::u16string fromSp(const SGMLApplication::CharString &s)
{
    std::u16string out;
    out.reserve(s.len);
    for (size_t i = 0; i < s.len; ++i) {
        const uint32_t c = uint32_t(s.ptr[i]);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c < 0x10000 ? c : 0xFFFD));
        }
    }
    return out;
}

// Elements nested deeper than this are not followed: the parser gives up.
constexpr int kMaxDepth = 1000;
// The parser lists the open elements with each message it makes, so a
// message costs as much as the elements are deep; past this many elements
// listed (a few tenths of a second) it gives up.
constexpr long kMaxListed = 2000000;

class Collector : public SGMLApplication {
public:
    Collector(const Source &source, Result &result, EventGenerator &generator)
        : source_(source), result_(result), generator_(generator)
    {
    }

    void openEntityChange(const OpenEntityPtr &entity) override { entity_ = entity; }

    void startElement(const StartElementEvent &event) override
    {
        if (++depth_ > kMaxDepth)
            stop(event.pos, u"Elements are nested more than " + number(int64_t(kMaxDepth)) +
                                u" levels deep here; the document was not validated against its DTD further.");
    }

    void endElement(const EndElementEvent &) override { --depth_; }

    void error(const ErrorEvent &event) override
    {
        if (stopped_)
            return;
        listed_ += depth_ + 1;
        if (listed_ > kMaxListed) {
            stop(event.pos, u"Validation against the DTD stopped here: too many errors in elements nested this deep.");
            return;
        }
        if (event.type == ErrorEvent::info)
            return;
        add(event.type == ErrorEvent::warning ? 2 : 1, event.pos, fromSp(event.message));
        if (result_.perType[1] >= Result::kMaxMessages && result_.perType[2] >= Result::kMaxMessages)
            stop(event.pos, {}); // no more messages are kept
    }

private:
    // Halts the parser, with a message at pos unless text is empty.
    void stop(Position pos, std::u16string text)
    {
        if (stopped_)
            return;
        stopped_ = true;
        if (!text.empty())
            add(1, pos, std::move(text));
        generator_.halt();
    }

    void add(int32_t type, Position pos, std::u16string text)
    {
        // "file:line:column:E: text": the text alone.
        for (const char16_t *kind : {u":E: ", u":W: ", u":X: ", u":I: "}) {
            const size_t at = text.find(kind);
            if (at != std::u16string::npos) {
                text.erase(0, at + 4);
                break;
            }
        }
        int32_t line = 0, character = 0;
        if (entity_) {
            const Location where(entity_, pos);
            // Only messages about the document itself have a place in it.
            if (where.entityName.len == 0) {
                line = int32_t(where.lineNumber);
                character = int32_t(where.columnNumber) + 1;
            }
        }
        if (line < 1 || line > source_.lineCount()) {
            result_.add(type, 0, 0, 0, std::move(text));
            return;
        }
        character = std::max<int32_t>(1, source_.utf16Column(line, character));
        result_.add(type, line, character, 1, std::move(text));
    }

    const Source &source_;
    Result &result_;
    EventGenerator &generator_;
    OpenEntityPtr entity_;
    int depth_ = 0;
    long listed_ = 0;
    bool stopped_ = false;
};

// The doctype declaration at the start of the text: its offsets and the
// public identifier in lower case; false when there is none.
bool findDoctype(std::u16string_view text, size_t &begin, size_t &end, std::u16string &publicId,
                 std::u16string &root, bool &internalSubset)
{
    const std::u16string head = asciiLower(text.substr(0, 8192));
    begin = head.find(u"<!doctype");
    if (begin == std::u16string::npos)
        return false;
    end = head.find(u'>', begin);
    if (end == std::u16string::npos)
        return false;
    ++end;
    const std::u16string_view decl = std::u16string_view(head).substr(begin, end - begin);
    internalSubset = decl.find(u'[') != std::u16string_view::npos;
    size_t p = 9;
    while (p < decl.size() && isSpace(decl[p]))
        ++p;
    const size_t rootBegin = p;
    while (p < decl.size() && !isSpace(decl[p]) && decl[p] != u'>')
        ++p;
    root = std::u16string(text.substr(begin + rootBegin, p - rootBegin));
    const size_t pub = decl.find(u"public", p);
    if (pub == std::u16string_view::npos)
        return false;
    size_t q = pub + 6;
    while (q < decl.size() && isSpace(decl[q]))
        ++q;
    if (q >= decl.size() || (decl[q] != u'"' && decl[q] != u'\''))
        return false;
    const size_t close = decl.find(decl[q], q + 1);
    if (close == std::u16string_view::npos)
        return false;
    publicId = std::u16string(decl.substr(q + 1, close - q - 1));
    return true;
}

// A private copy of the document for the parser, removed with the object.
class PrivateCopy {
public:
    explicit PrivateCopy(const std::string &bytes)
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vandrel-sgml-XXXXXX";
        if (!::mkdtemp(folder.data()))
            return;
        folder_ = folder;
        path_ = folder_ + "/document";
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            path_.clear();
            return;
        }
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(fd);
        if (done != bytes.size())
            path_.clear();
    }
    ~PrivateCopy()
    {
        if (!folder_.empty()) {
            ::unlink((folder_ + "/document").c_str());
            ::rmdir(folder_.c_str());
        }
    }
    PrivateCopy(const PrivateCopy &) = delete;
    PrivateCopy &operator=(const PrivateCopy &) = delete;

    const std::string &folder() const { return folder_; }
    const std::string &path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace

bool hasDtdDoctype(std::u16string_view text)
{
    size_t begin = 0, end = 0;
    std::u16string publicId, root;
    bool internalSubset = false;
    if (!findDoctype(text, begin, end, publicId, root, internalSubset))
        return false;
    for (const KnownDoctype &d : kKnownDoctypes)
        if (publicId == d.publicId)
            return true;
    return false;
}

void checkSgml(const Source &source, Result &result)
{
    const std::u16string &text = source.text();
    size_t begin = 0, end = 0;
    std::u16string publicId, root;
    bool internalSubset = false;
    if (!findDoctype(text, begin, end, publicId, root, internalSubset))
        return;
    const KnownDoctype *known = nullptr;
    for (const KnownDoctype &d : kKnownDoctypes)
        if (publicId == d.publicId)
            known = &d;
    if (!known)
        return;
    const int32_t line = source.lineOf(begin);
    if (internalSubset) {
        result.add(2, line, source.characterOf(begin), int32_t(end - begin),
                   u"The doctype declares entities of its own: it was not validated against its DTD.");
        return;
    }
    // The doctype with its public identifier only, padded to its old length
    // with its line breaks kept, so every line and column stays in place.
    const std::u16string original(std::u16string_view(text).substr(begin, end - begin));
    const size_t at = asciiLower(original).find(publicId);
    const std::u16string decl = u"<!DOCTYPE " + root + u" PUBLIC \"" + original.substr(at, publicId.size()) + u"\"";
    const size_t room = original.size() - size_t(std::count(original.begin(), original.end(), u'\n'));
    if (decl.size() + 1 > room)
        return;
    std::u16string copy = text;
    for (size_t i = 0; i < original.size(); ++i)
        copy[begin + i] = original[i] == u'\n' ? u'\n' : u' ';
    for (size_t i = 0, k = 0; i < decl.size(); ++i, ++k) {
        while (copy[begin + k] == u'\n')
            ++k; // a break inside the declaration stays where it was
        copy[begin + k] = decl[i];
    }
    copy[end - 1] = u'>';
    PrivateCopy file(toUtf8(copy));
    if (file.path().empty()) {
        result.add(2, 0, 0, 0, u"A private copy of the document could not be made: it was not validated against its DTD.");
        return;
    }
    ParserEventGeneratorKit kit;
    kit.setOption(ParserEventGeneratorKit::restrictFileReading);
    kit.setOption(ParserEventGeneratorKit::addSearchDir, kDtdFolder);
    kit.setOption(ParserEventGeneratorKit::addSearchDir, file.folder().c_str());
    const std::string catalog = std::string(kDtdFolder) + (known->xml ? "/xml.soc" : "/sgml.soc");
    kit.setOption(ParserEventGeneratorKit::addCatalog, catalog.c_str());
    kit.setOption(ParserEventGeneratorKit::enableWarning, "valid");
    const std::string input = "<OSFILE BCTF=utf-8>" + file.path();
    char *files[] = {const_cast<char *>(input.c_str())};
    std::unique_ptr<EventGenerator> generator(kit.makeEventGenerator(1, files));
    generator->inhibitMessages(true); // they come to the collector, not to the error stream
    Collector collector(source, result, *generator);
    generator->run(collector);
}

} // namespace zntengine
