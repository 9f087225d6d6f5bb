// Tokenizes arbitrary text with every shipped scheme: the first byte picks
// the scheme and the parse limit, the rest is the document (UTF-8); then one
// edit from the input is applied and the document is parsed again from where
// the edit invalidated it.
#include "schemes/ParserErrors.h"
#include "schemes/TParserImpl.h"

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace vandrel::schemes;

namespace {

// The first input byte indexes this table by remainder, so adding or reordering names changes
// which scheme a stored input runs.
const char *const kNames[] = {"HTML", "JavaScript", "VB", "PHP", "CSS", "C", "CPP", "DELPHI",
                              "DFM", "Lua", "Perl", "Python", "Rexx", "SQL", "TCL", "XML"};

QByteArray readShipped(const QString &rel)
{
    QFile f(QStringLiteral(VANDREL_SOURCE_DIR "/programdata/ParserSchemes/") + rel);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Builds one parser per name in kNames, in the same order, on the first call. Later inputs reuse
// them, so the scheme files are not loaded again for each input, and a parser carries its state
// from one input to the next.
std::vector<std::unique_ptr<TParserImpl>> &parsers()
{
    static std::vector<std::unique_ptr<TParserImpl>> all = [] {
        std::vector<std::unique_ptr<TParserImpl>> v;
        for (const char *n : kNames) {
            auto p = std::make_unique<TParserImpl>();
            p->SetSchemeLoaders(
                [](const QString &name) {
                    // Two schemes are stored under a file name that differs from the scheme's:
                    // DELPHI is read from Pascal.xml and XML from xml.xml.
                    QString file = name == QLatin1String("DELPHI") ? QStringLiteral("Pascal")
                                 : name == QLatin1String("XML")    ? QStringLiteral("xml")
                                                                    : name;
                    QByteArray t = readShipped(QStringLiteral("syntax/") + file + QStringLiteral(".xml"));
                    if (t.isEmpty())
                        throw ELMDEditDocumentError(QStringLiteral("Can't find syntax scheme by name: ") + name);
                    return t;
                },
                [](const QString &) { return readShipped(QStringLiteral("color/default.xml")); });
            // The loaders have to be set before this call, which names the scheme to load.
            p->LoadSchemeDoc(QString::fromLatin1(n), QStringLiteral("default"));
            v.push_back(std::move(p));
        }
        return v;
    }();
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Three control bytes come first; an input of exactly three bytes tokenizes an empty document.
    if (size < 3)
        return 0;
    auto &all = parsers();
    // With 16 schemes the low four bits pick the parser and the top bit the limit: 0x83 is 131,
    // remainder 3, so PHP with a limit of 256.
    TParserImpl &p = *all[data[0] % all.size()];
    const int limit = (data[0] & 0x80) ? 256 : 2000;
    const size_t editAt = data[1];
    const uint8_t editKind = data[2];
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));
    U16TextSource src(text.toStdU16String());
    p.SetDocument(&src);
    p.SetMaxLineLengthToParse(limit);
    for (int l = 0; l < src.lineCount(); ++l)
        p.GetParsedLine(l);
    p.GetFoldEnd(0);
    // one edit, then the incremental parse
    int pos = src.totalCount() ? static_cast<int>(editAt % static_cast<size_t>(src.totalCount() + 1)) : 0;
    static const std::u16string pieces[] = {u"\n", u"<!--", u"*/", u"\"", u"{", u"}", u"<?php", u"?>"};
    // Bit 0 picks removal, with the high four bits as the count: 0x35 removes with a count of 3.
    // Otherwise bits 1 to 3 pick the piece: 0x06 inserts the double quote.
    int line = (editKind & 1) ? src.remove(pos, editKind >> 4) : src.insert(pos, pieces[(editKind >> 1) % 8]);
    p.InvalidateFrom(line);
    // Going backwards asks for the last line first, then for earlier ones: 20 lines give 19, 12
    // and 5.
    for (int l = src.lineCount() - 1; l >= 0; l -= 7)
        p.GetParsedLine(l);
    p.IsFoldStart(src.lineCount() / 2);
    p.GetParentLine(src.lineCount() - 1);
    // The parser outlives this call but src does not, so the pointer to it must be dropped before
    // returning.
    p.SetDocument(nullptr);
    return 0;
}
