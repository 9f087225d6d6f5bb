// Feeds arbitrary bytes to the scheme loader as a syntax document (the
// shipped documents stay reachable by name, the colour document is the
// shipped one); a document that loads then tokenizes a small page.
#include "schemes/ParserErrors.h"
#include "schemes/TParserImpl.h"

#include <QFile>
#include <cstddef>
#include <cstdint>

using namespace vandrel::schemes;

namespace {

// Gives an empty array when the file can't be opened, so a caller tests isEmpty() instead of
// catching an error.
QByteArray readShipped(const QString &rel)
{
    QFile f(QStringLiteral(VANDREL_SOURCE_DIR "/programdata/ParserSchemes/") + rel);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

const char16_t kPage[] = u"<html><body class=\"a\">\n<!-- c -->\n<script>var x = 1; /* y */</script>\n"
                         u"<?php echo $a; ?>\n<style>p { color: red; }</style>\n  text &amp; more\n}\n{\nend";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Read from disk once per process. Being static, it also needs no capture in the colour loader
    // below.
    static const QByteArray color = readShipped(QStringLiteral("color/default.xml"));
    const QByteArray doc(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TParserImpl p;
    p.SetSchemeLoaders(
        [&](const QString &name) -> QByteArray {
            // The scheme under test is loaded by this name, so a document that refers to F gets
            // itself back.
            if (name == QLatin1String("F"))
                return doc;
            // A name comes from the input here, so it may not form a path: "../color/default" is
            // refused before it is joined to the syntax directory, while "HTML" goes on to
            // syntax/HTML.xml.
            if (name.contains(u'/') || name.contains(u'.'))
                throw ELMDEditDocumentError(QStringLiteral("Can't find syntax scheme by name: ") + name);
            QByteArray t = readShipped(QStringLiteral("syntax/") + name + QStringLiteral(".xml"));
            if (t.isEmpty())
                throw ELMDEditDocumentError(QStringLiteral("Can't find syntax scheme by name: ") + name);
            return t;
        },
        [](const QString &) { return color; });
    try {
        p.LoadSchemeDoc(QStringLiteral("F"), QStringLiteral("default"));
    } catch (const ELMDEditParserError &) {
        return 0;
    }
    U16TextSource src{std::u16string(kPage)};
    p.SetDocument(&src);
    p.SetMaxLineLengthToParse(300);
    // Lines are asked for from the top down, so the fold query after the loop comes when every
    // line has been requested once.
    for (int l = 0; l < src.lineCount(); ++l)
        p.GetParsedLine(l);
    p.GetFoldEnd(0);
    return 0;
}
