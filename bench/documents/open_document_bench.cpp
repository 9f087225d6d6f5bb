// Opening a 20 MB HTML document until its first screen is styled, with the
// memory it takes. The counters show how far styling reached: opening
// styles the visible lines (and the lexer's look-ahead), not the whole file.
#include "documents/DocumentFile.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"
#include "schemes/ParserErrors.h"

#include "qt_bench_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <unistd.h>

namespace {

QString shipped(const QString &rel) {
    return QStringLiteral(VANDREL_SOURCE_DIR "/programdata/ParserSchemes/") + rel;
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

const QString &bigFile() {
    static QTemporaryDir dir;
    static const QString name = dir.path() + QStringLiteral("/big.html");
    if (!QFile::exists(name)) {
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write("<!DOCTYPE html>\n<html>\n<head><title>Big</title>\n<style>p { color: #333; }</style>\n</head>\n<body>\n");
        const QByteArray row = "<p class=\"row\">Caf\xc3\xa9 <b>bold</b> &amp; <a href=\"x.html\">link</a> text</p>\n";
        qint64 written = 0;
        while (written < 20 * 1024 * 1024)
            written += f.write(row);
        f.write("</body>\n</html>\n");
    }
    return name;
}

void OpenLargeHtmlUntilFirstScreenStyled(benchmark::State &state) {
    const QString file = bigFile();
    const std::u16string path = file.toStdU16String();
    long endStyled = 0, length = 0, memory = 0;
    for (auto _ : state) {
        const long before = residentBytes();
        EditDocument doc;
        std::u16string error;
        EditView view;
        view.resize(1000, 700);
        view.setEditDocument(&doc);
        vandrel::schemes::TLMDEditParser parser;
        parser.SetSchemeLoaders(
            [](const QString &name) -> QByteArray {
                QFile f(shipped(QStringLiteral("syntax/") + name + QStringLiteral(".xml")));
                if (!f.open(QIODevice::ReadOnly))
                    throw vandrel::schemes::ELMDEditDocumentError(QStringLiteral("no scheme ") + name);
                return f.readAll();
            },
            [](const QString &) -> QByteArray {
                QFile f(shipped(QStringLiteral("color/default.xml")));
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            });
        parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
        vandrel::SciTextSource source(&view);
        parser.SetDocument(&source);
        parser.SetMaxLineLengthToParse(2000);
        vandrel::SchemeLexer lexer(&parser, &source);
        view.setLexer(&lexer);
        lexer.watchChanges(&view);
        // The lexer is set while the document is empty: setting one recolours
        // the whole text.
        if (documents::loadDocumentFromFile(path, &doc, -1, error) != 0) {
            state.SkipWithError("load failed");
            return;
        }
        view.show();
        benchmark::DoNotOptimize(view.grab()); // paints, and so styles, the first screen
        endStyled = view.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        length = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        memory = residentBytes() - before;
    }
    state.counters["document_bytes"] = static_cast<double>(length);
    state.counters["styled_bytes"] = static_cast<double>(endStyled);
    state.counters["styled_fraction"] = length ? static_cast<double>(endStyled) / static_cast<double>(length) : 0;
    state.counters["resident_growth_MB"] = static_cast<double>(memory) / (1024.0 * 1024.0);
}
BENCHMARK(OpenLargeHtmlUntilFirstScreenStyled)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks(argc, argv); }
