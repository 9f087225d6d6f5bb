/*
 * Turns file bytes into UTF-16 text and back, and settles which line break a document uses.
 * Reading goes through documentCodePage, which picks the code page and counts the mark bytes to
 * skip, then decodeDocumentBytes, which may still change that choice before it decodes. Writing
 * goes through encodeDocumentText, which decodes its own output to learn whether anything was
 * lost. No state is kept between calls; a failed conversion returns false with a sentence in
 * error.
 */
#include "documents/DocumentText.h"

#include "foundation/CodePageDetection.h"
#include "foundation/CodePages.h"

#include <charconv>

namespace documents {
namespace {

std::u16string codePageText(int codePage) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, codePage).ptr;
    return std::u16string(digits, end);
}

} // namespace

// A byte order mark wins over the codePage argument: a caller asking for 1252 still gets 65001
// when the bytes begin EF BB BF. Without a mark, a negative codePage asks for detection and any
// other value comes back unchanged, 0 included.
int documentCodePage(std::string_view bytes, int codePage, std::size_t &skip, bool &mark) {
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    skip = 0;
    mark = false;
    int chosen = codePage;
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        chosen = 65001, skip = 3, mark = true;
    } else if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        chosen = 1200, skip = 2, mark = true;
    } else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        chosen = 1201, skip = 2, mark = true;
    } else if (chosen < 0) {
        // Detection sees at most the first 1023 bytes, copied so that c_str() ends in a null. A
        // detector that fails or reports a negative page gives 0.
        const std::string head(bytes.substr(0, 1023));
        int detected = -1;
        chosen = detectCodePage(head.c_str(), detected, 0) && detected >= 0 ? detected : 0;
    }
    return chosen;
}

bool decodeDocumentBytes(const std::string &bytes, int codePage, DecodedText &out, std::u16string &error) {
    std::size_t skip = 0;
    bool mark = false;
    int chosen = documentCodePage(bytes, codePage, skip, mark);
    const char *data = bytes.data() + skip;
    const std::size_t size = bytes.size() - skip;
    // Page 0 is kept only while the bytes are valid UTF-8. A lone E9 before a space, for example,
    // switches the document to 1252, and out.codePage reports that.
    if (chosen == 0 && !isValidUtf8(data, size))
        chosen = 1252;
    std::u16string text;
    if (!decodeCodePage(static_cast<unsigned>(chosen), data, size, text)) {
        error = u"The file cannot be read in code page " + codePageText(chosen) + u".";
        return false;
    }
    // out is written only after decoding has succeeded, so a failure leaves the caller's values as
    // they were.
    out.text = std::move(text);
    out.codePage = chosen;
    out.preamble = mark;
    return true;
}

std::u16string_view forcedLineBreak(int saveFileFormat) {
    switch (saveFileFormat) {
    // An empty view means that no break is forced and the document's own one decides.
    case 0: return {};
    case 2: return u"\n";
    case 3: return u"\r";
    default: return u"\r\n";
    }
}

std::u16string_view savedLineBreak(int saveFileFormat, std::u16string_view ownLineBreak) {
    const std::u16string_view forced = forcedLineBreak(saveFileFormat);
    if (!forced.empty())
        return forced;
    // An own break that is neither CRLF nor CR, an empty one included, becomes LF.
    return ownLineBreak == u"\r\n" || ownLineBreak == u"\r" ? ownLineBreak : u"\n";
}

int engineLineBreakCode(std::u16string_view lineBreak) {
    if (lineBreak == u"\r\n")
        return 3;
    return lineBreak == u"\r" ? 1 : 2;
}

namespace {
template <typename Char>
std::u16string_view firstBreakOf(const Char *text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == Char('\n'))
            return u"\n";
        // A CR followed by LF is one break; a CR that ends the text stands alone.
        if (text[i] == Char('\r'))
            return i + 1 < size && text[i + 1] == Char('\n') ? u"\r\n" : u"\r";
    }
    return u"\n";
}
} // namespace

std::u16string_view firstLineBreak(std::u16string_view text) { return firstBreakOf(text.data(), text.size()); }
std::u16string_view firstLineBreak(std::string_view bytes) { return firstBreakOf(bytes.data(), bytes.size()); }

std::u16string normalizeLineBreaks(std::u16string_view text, std::u16string_view lineBreak) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            // Steps over the LF of a pair so that it yields one break: with LF asked for, a CRLF b
            // CR c becomes a LF b LF c.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += lineBreak;
        } else if (c == u'\n') {
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

bool encodeDocumentText(std::u16string_view text, int codePage, bool preamble, std::string &out, bool &lossless,
                        std::u16string &error) {
    const unsigned cp = codePage < 0 ? 0u : static_cast<unsigned>(codePage);
    std::string body;
    if (!encodeCodePage(cp, text.data(), text.size(), body)) {
        error = u"The text cannot be written in code page " + codePageText(static_cast<int>(cp)) + u".";
        return false;
    }
    // Whether every character survived: read the bytes back.
    std::u16string back;
    // A loss does not fail the call: it returns true with lossless false, so the caller has to
    // look at both.
    lossless = decodeCodePage(cp, body.data(), body.size(), back) && back == text;
    out.clear();
    if (preamble) {
        // The mark exists for these three pages only; with any other page the preamble flag adds
        // nothing.
        if (cp == 65001)
            out = "\xEF\xBB\xBF";
        else if (cp == 1200)
            out = "\xFF\xFE";
        else if (cp == 1201)
            out = "\xFE\xFF";
    }
    out += body;
    return true;
}

} // namespace documents
