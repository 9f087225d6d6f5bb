// Checks the scheme files the program ships, without the scheme parser:
// well-formed XML, the right root element, only the element and attribute
// names the format knows, values of the right kind, expressions that compile
// with PCRE2, and references (schemes, tokens, chain blocks, groups) that
// lead somewhere. Every fault names its file and line.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace vandrel::test {

struct SchemeDocument {
    QString name;      // registered name: "default", "HTML", "DELPHI" ...
    QString path;      // file path, for messages
    QByteArray text;
    bool colour = false;
};

// Checks a set of documents together (syntax documents refer to each other
// and to the colour document). Returns one line per fault, "path:line: text".
std::vector<std::string> checkSchemeDocuments(const std::vector<SchemeDocument> &documents);

} // namespace vandrel::test
