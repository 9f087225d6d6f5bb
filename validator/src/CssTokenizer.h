// Tokens of a style sheet as the CSS syntax defines them, over a range of a
// UTF-16 text. Each token keeps its offsets in the text, so a message can
// point at it; names are kept with their escapes resolved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine {

enum class CssTok : uint8_t {
    Ident,
    Function, // name followed by "("
    AtKeyword,
    Hash,
    String,
    BadString,
    Url,
    BadUrl,
    Delim,
    Number,
    Percentage,
    Dimension,
    Whitespace,
    Cdo,
    Cdc,
    Colon,
    Semicolon,
    Comma,
    OpenSquare,
    CloseSquare,
    OpenParen,
    CloseParen,
    OpenCurly,
    CloseCurly,
};

struct CssToken {
    CssTok kind;
    bool integer = false; // Number, Dimension: written without "." or exponent
    bool idHash = false;  // Hash: the name would be an identifier
    char16_t delim = 0;
    size_t begin = 0, end = 0;
    double number = 0;
    std::u16string value; // name of Ident/Function/AtKeyword/Hash, text of String/Url, unit of Dimension
};

// A problem the tokenizer found: an unclosed comment or string, a bad URL.
struct CssTokenProblem {
    size_t offset;
    int32_t length;
    std::u16string text;
};

// Tokenizes text[begin, end). Comments are dropped.
std::vector<CssToken> tokenizeCss(std::u16string_view text, size_t begin, size_t end,
                                  std::vector<CssTokenProblem> &problems);

} // namespace zntengine
