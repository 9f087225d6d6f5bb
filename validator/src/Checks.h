// The document checkers of the engine. Each adds its messages to a result;
// lines are 1-based, characters 1-based in UTF-16 units.
#pragma once

#include "Engine.h"
#include "JsBridge.h"
#include "Source.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>

namespace zntengine {

struct HtmlCheckOptions {
    bool accessibility = false; // tidy's accessibility checks
    bool xhtml = false;         // also check well-formedness as XML
    bool phpShortTags = false;  // "<? ... ?>" is PHP too
    bool checkStyleSheets = false;
    bool checkScripts = false;
    bool xmlSyntax = false;     // read as XML (an .xhtml file, an XHTML media type)
    int32_t codePage = -1;      // how the document's bytes were read; -1 unknown
    std::u16string httpCharset; // the charset the HTTP header gave a page from the web; empty: none
    bool sgml = false;          // also validate against the DTD the doctype names
};

struct XmlCheckOptions {
    bool xhtmlEntities = false; // the named references of the XHTML DTDs are defined
    bool asWarnings = false;    // well-formedness errors reported as warnings
};

// Nesting beyond this many open elements is refused before tidy sees it:
// tidy's time on a page grows with the depth of what is open (about a second
// per megabyte at this depth, many more beyond), and no real page comes near.
inline constexpr size_t kMaxNestingDepth = 1000;
// A start tag with more attributes than this is not handed to tidy, nor a
// page whose tags' attribute counts squared add up to more than this (five
// such tags: a megabyte of them took it five seconds).
inline constexpr size_t kMaxAttributesPerTag = 2000;
inline constexpr uint64_t kMaxAttributeSquares = 20000000;
// Tidy's time on an attribute name grows with the square of its length (a
// name of 80,000 characters took it 13 s): a page whose names' squares add
// up to more than this, a name of 10,000 characters, is not handed to tidy.
inline constexpr uint64_t kMaxAttributeNameSquares = 100000000;
// Tidy's time on a start tag grows with the number of elements open around
// it: a megabyte of empty paragraphs inside 990 divs took it 2.3 s, one of
// paragraphs of two letters there (about 100 per character) 1.2 s. A page
// whose start tags have more elements open around them, added up, than this
// many per character of its text (and than the floor, so that a short page
// nested deep and holding little is still read) is not handed to tidy: a
// page nested 30 deep with a tag every ten characters comes to 3.
inline constexpr uint64_t kMaxNestingWorkPerCharacter = 80;
inline constexpr uint64_t kMinNestingWorkLimit = 4000000;
// Below this depth the sum cannot come near the limit: a small page is
// measured for it only where it is nested deeper.
inline constexpr size_t kNestingWorkDepth = 100;
inline bool tooMuchNestingWork(uint64_t work, size_t characters)
{
    return work > std::max(kMinNestingWorkLimit, kMaxNestingWorkPerCharacter * characters);
}

void checkHtml(const Source &source, const HtmlCheckOptions &options, Result &result);
void checkXml(const Source &source, Result &result, const XmlCheckOptions &options = {});
// Style sheet and script checks over [begin, end) of the source's text.
void checkCss(const Source &source, size_t begin, size_t end, Result &result);
// The declarations of a style attribute's value over [begin, end).
void checkCssDeclarations(const Source &source, size_t begin, size_t end, Result &result);
// A script is compiled for a goal: by default as a classic script (module
// syntax is taken where only a module could hold it).
void checkJavaScript(const Source &source, size_t begin, size_t end, Result &result, ZntJsGoal goal = ZNT_JS_SCRIPT);
// The code of an event attribute's value over [begin, end): the body of a
// function, character references decoded.
void checkJavaScriptHandler(const Source &source, size_t begin, size_t end, Result &result);

// The "style" and event attributes of a page's start tags, as the options
// ask (style sheets, scripts).
void checkEmbeddedAttributes(const Source &source, const HtmlCheckOptions &options, Result &result);

// Tidy clean-up of a whole document. Returns false with an error text when
// tidy could not produce a document; messages go to the result.
bool tidyDocument(const Source &source, std::u16string &output, Result &result, std::u16string &error);

// A thread with a large stack (libtidy recurses per level of nesting), so
// that work can run beside the caller's own. The work must not outlive
// what it refers to: join() (or the destructor) waits for it.
class LargeStackThread {
public:
    LargeStackThread() = default;
    ~LargeStackThread();
    LargeStackThread(const LargeStackThread &) = delete;
    LargeStackThread &operator=(const LargeStackThread &) = delete;

    // Returns false when the thread could not be started.
    bool start(std::function<void()> work);
    // Waits for the work; an exception it threw is thrown here.
    void join();

private:
    static void *entry(void *self);
    void finish();

    std::function<void()> work_;
    std::exception_ptr error_;
    pthread_t thread_{};
    void *stack_ = nullptr; // the process's kept stack, while it is lent to this thread
    bool running_ = false;
};

// Runs work on a thread of its own with a large stack and waits for it.
// Returns false when the thread could not be started.
bool runWithLargeStack(const std::function<void()> &work);

// Adds a message given by a 1-based line and a 1-based column counted in code
// points (as libtidy and libxml2 count); the flagged length is that of the
// token found there.
void addCodePointMessage(Result &result, const Source &source, int32_t type, int32_t line, int32_t column,
                         std::u16string text, int32_t category = 0);
// Length of the token at index of a line: a whole tag, a word, or 1.
int32_t tokenLengthAt(std::u16string_view line, size_t index);

} // namespace zntengine
