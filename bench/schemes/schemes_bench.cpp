// Full parse and edit-restyle on a generated 100,000-line HTML/CSS/JavaScript/
// PHP page. Prints lines per second for the scheme parser alone, for the
// scheme lexer inside a QsciScintilla, and for Scintilla's QsciLexerHTML on
// the same text; and the time to restyle the visible lines after a
// one-character edit in the middle (mean and 95th percentile).
#include "mixed_page.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"
#include "schemes/ParserErrors.h"
#include "schemes/TLMDEditParser.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace vandrel;
using namespace vandrel::schemes;

namespace {

constexpr int kLines = 100000;

const std::string &page()
{
    static const std::string p = vandrel::test::mixedPage(kLines);
    return p;
}

void installLoaders(TLMDEditParser &p)
{
    auto read = [](const QString &rel) {
        QFile f(QStringLiteral(VANDREL_SOURCE_DIR "/programdata/ParserSchemes/") + rel);
        if (!f.open(QIODevice::ReadOnly))
            throw ELMDEditDocumentError(QStringLiteral("Can't find scheme by name: ") + rel);
        return f.readAll();
    };
    p.SetSchemeLoaders([read](const QString &n) { return read(QStringLiteral("syntax/") + n + QStringLiteral(".xml")); },
                       [read](const QString &) { return read(QStringLiteral("color/default.xml")); });
}

struct SchemeView {
    QsciScintilla editor;
    TLMDEditParser parser;
    std::unique_ptr<SciTextSource> source;
    std::unique_ptr<SchemeLexer> lexer;
    SchemeView()
    {
        editor.setUtf8(true);
        editor.setText(QString::fromStdString(page()));
        source = std::make_unique<SciTextSource>(&editor);
        installLoaders(parser);
        parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
        parser.SetDocument(source.get());
        parser.SetMaxLineLengthToParse(2000);
        lexer = std::make_unique<SchemeLexer>(&parser, source.get());
        editor.setLexer(lexer.get());
        lexer->watchChanges(&editor);
    }
};

void restyleAll(QsciScintilla &e)
{
    e.SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
    e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
}

void BM_ParserFullParse(benchmark::State &state)
{
    TLMDEditParser parser;
    installLoaders(parser);
    parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    U16TextSource src(QString::fromStdString(page()).toStdU16String());
    parser.SetDocument(&src);
    parser.SetMaxLineLengthToParse(2000);
    for (auto _ : state) {
        parser.Refresh();
        for (int l = 0; l < src.lineCount(); ++l)
            benchmark::DoNotOptimize(parser.GetParsedLine(l));
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(src.lineCount()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["units/s"] = benchmark::Counter(static_cast<double>(src.totalCount()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void BM_SchemeLexerColourise(benchmark::State &state)
{
    SchemeView v;
    for (auto _ : state) {
        v.parser.Refresh();
        restyleAll(v.editor);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(v.editor.lines()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void BM_QsciLexerHtmlColourise(benchmark::State &state)
{
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.setText(QString::fromStdString(page()));
    QsciLexerHTML lexer;
    editor.setLexer(&lexer);
    for (auto _ : state)
        restyleAll(editor);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(editor.lines()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

// A one-character edit at line 50,000, then styling of the 60 lines a view
// shows there (Scintilla restyles from the edited line).
void BM_EditRestyleVisible(benchmark::State &state)
{
    SchemeView v;
    restyleAll(v.editor);
    const int line = kLines / 2;
    std::vector<double> times;
    bool insert = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (insert)
            v.editor.insertAt(QStringLiteral("x"), line, 2);
        else
            v.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                                   static_cast<unsigned long>(v.editor.positionFromLineIndex(line, 2)), 1L);
        insert = !insert;
        long from = v.editor.positionFromLineIndex(line, 0);
        long to = v.editor.positionFromLineIndex(line + 60, 0);
        v.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(from), to);
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        times.push_back(s);
        state.SetIterationTime(s);
    }
    std::sort(times.begin(), times.end());
    state.counters["p95_ms"] = times[static_cast<size_t>(static_cast<double>(times.size() - 1) * 0.95)] * 1000.0;
    state.counters["max_ms"] = times.back() * 1000.0;
}

// The worst edit: "<!--" typed near the top turns the rest into a comment;
// styling stays lazy (the visible lines only).
void BM_EditOpenCommentNearTop(benchmark::State &state)
{
    SchemeView v;
    restyleAll(v.editor);
    std::vector<double> times;
    bool insert = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (insert)
            v.editor.insertAt(QStringLiteral("<!--"), 10, 0);
        else
            v.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                                   static_cast<unsigned long>(v.editor.positionFromLineIndex(10, 0)), 4L);
        insert = !insert;
        long from = v.editor.positionFromLineIndex(10, 0);
        long to = v.editor.positionFromLineIndex(70, 0);
        v.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(from), to);
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        times.push_back(s);
        state.SetIterationTime(s);
    }
    std::sort(times.begin(), times.end());
    state.counters["p95_ms"] = times[static_cast<size_t>(static_cast<double>(times.size() - 1) * 0.95)] * 1000.0;
}

void BM_LoadHtmlSchemes(benchmark::State &state)
{
    for (auto _ : state) {
        TLMDEditParser parser;
        installLoaders(parser);
        parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    }
}

} // namespace

BENCHMARK(BM_ParserFullParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SchemeLexerColourise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QsciLexerHtmlColourise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditRestyleVisible)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);
BENCHMARK(BM_EditOpenCommentNearTop)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(100);
BENCHMARK(BM_LoadHtmlSchemes)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
