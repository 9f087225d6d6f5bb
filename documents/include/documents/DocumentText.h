// Converting a document's text to and from the bytes of its file.
#pragma once

#include <string>
#include <string_view>

namespace documents {

struct DecodedText {
    std::u16string text;
    int codePage = 0;     // what the load ended with (0, 1252, 65001, ...)
    bool preamble = false; // the file began with a byte-order mark
};

// Decodes a file's bytes. codePage < 0 detects (mark, then XML, CSS or HTML
// charset declaration in the first 1023 bytes; else 0). A byte-order mark
// overrides any code page. Code page 0 reads UTF-8, or windows-1252 (and
// reports 1252) when the bytes are not valid UTF-8. False with a reason in
// error when the code page cannot be read.
bool decodeDocumentBytes(const std::string &bytes, int codePage, DecodedText &out, std::u16string &error);
// The code page decodeDocumentBytes starts from (before falling back from
// invalid UTF-8 to 1252): skip gets the length of the byte-order mark, mark
// whether there is one.
int documentCodePage(std::string_view bytes, int codePage, std::size_t &skip, bool &mark);

// The line break a save writes for the SaveFileFormat setting: 1 CR LF, 2 LF,
// 3 CR; 0 keeps each document's own (empty here); any other value CR LF.
std::u16string_view forcedLineBreak(int saveFileFormat);
// The line break a save of a document whose own break is given writes.
std::u16string_view savedLineBreak(int saveFileFormat, std::u16string_view ownLineBreak);
// The engine's code for a line break: 2 LF, 1 CR, 3 CR LF.
int engineLineBreakCode(std::u16string_view lineBreak);
// The first line break of a text ("\r\n", "\n" or "\r"), LF when it has
// none: what a loaded file keeps for its saves and for the breaks typed.
std::u16string_view firstLineBreak(std::u16string_view text);
std::u16string_view firstLineBreak(std::string_view bytes);

// Every CR LF, lone CR and lone LF becomes lineBreak (a text that has no
// other break comes back as it is).
std::u16string normalizeLineBreaks(std::u16string_view text, std::u16string_view lineBreak);

// Encodes for a save. Code page < 0 or 0 is UTF-8. A mark is written when
// preamble is true and the code page has one (65001, 1200, 1201). lossless
// is false when some character could not be written and became "?".
bool encodeDocumentText(std::u16string_view text, int codePage, bool preamble, std::string &out, bool &lossless,
                        std::u16string &error);

} // namespace documents
