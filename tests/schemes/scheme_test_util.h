// Helpers for the scheme parser tests: loading fixture or shipped schemes and
// rendering parsed lines as "{token}text".
#pragma once

#include "schemes/ParserTextSource.h"
#include "schemes/TParserImpl.h"

#include <QString>
#include <filesystem>
#include <string>

namespace vandrel::test {

std::filesystem::path schemeFixtures();
// Points the parser at tests/schemes/fixtures/{syntax,color}.
void useFixtureSchemes(schemes::TParserImpl &parser);
// Points the parser at the shipped programdata/ParserSchemes.
void useShippedSchemes(schemes::TParserImpl &parser);
std::filesystem::path shippedSchemes();

std::u16string u16(const std::string &utf8);
std::string utf8(const std::u16string &text);

// Every line's tokens, "{name}text", lines joined by "\n". Token names lose
// their document prefix ("HTML.x" -> "x").
std::string render(schemes::TParserImpl &parser, schemes::ParserTextSource &source);
std::string renderLine(schemes::TParserImpl &parser, schemes::ParserTextSource &source, int line);
// Fold regions "start-end" (end "open" while open), in tree order.
std::string folds(schemes::TParserImpl &parser);

} // namespace vandrel::test
