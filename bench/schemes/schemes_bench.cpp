// Full parse and edit-restyle on a generated 100,000-line HTML/CSS/JavaScript/
// PHP page. Prints lines per second for the scheme parser alone, for the
// scheme lexer inside a QsciScintilla, and for Scintilla's QsciLexerHTML on
// the same text, with their ratios (the parse alone, and the whole styling
// through the editor); and the time to restyle the visible lines after a
// one-character edit in the middle (median and 95th percentile).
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
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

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

// A view as the editor sets one up: UTF-8, the fold margin on, and the
// document's scheme lexer watching its changes.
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
        editor.setFolding(QsciScintilla::BoxedTreeFoldStyle);
    }
    void restart() { parser.Refresh(); }
};

// The same text under Scintilla's own HTML lexer, folding on as well.
struct HtmlView {
    QsciScintilla editor;
    QsciLexerHTML lexer;
    HtmlView()
    {
        editor.setUtf8(true);
        editor.setText(QString::fromStdString(page()));
        editor.setLexer(&lexer);
        editor.setFolding(QsciScintilla::BoxedTreeFoldStyle);
    }
    void restart() {}
};

void restyleAll(QsciScintilla &e)
{
    e.SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
    e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
}

// CPU time of this thread, so that other work on the machine counts less.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(static_cast<double>(v.size() - 1) * p + 0.5)];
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

template <class View> void BM_FullStyle(benchmark::State &state)
{
    View v;
    for (auto _ : state) {
        v.restart();
        restyleAll(v.editor);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(v.editor.lines()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void BM_SchemeLexerColourise(benchmark::State &state) { BM_FullStyle<SchemeView>(state); }
void BM_QsciLexerHtmlColourise(benchmark::State &state) { BM_FullStyle<HtmlView>(state); }

// Whole-text styling through the scheme lexer beside QsciLexerHTML, turn
// about in one loop so that both see the same machine load. Rates use the
// median CPU time of each; ratio = ours / QsciLexerHTML in lines per second.
void BM_FullStyleRatio(benchmark::State &state)
{
    SchemeView ours;
    HtmlView html;
    std::vector<double> tOurs, tHtml;
    for (auto _ : state) {
        double a = threadSeconds();
        ours.restart();
        restyleAll(ours.editor);
        double b = threadSeconds();
        restyleAll(html.editor);
        double c = threadSeconds();
        tOurs.push_back(b - a);
        tHtml.push_back(c - b);
    }
    const double lines = static_cast<double>(ours.editor.lines());
    const double mo = percentile(tOurs, 0.5), mh = percentile(tHtml, 0.5);
    state.counters["ours_lines/s"] = lines / mo;
    state.counters["html_lines/s"] = lines / mh;
    state.counters["ratio"] = mh / mo;
}

// The full parse alone (every line's tokens and the fold regions, read from
// the editor's own text) beside QsciLexerHTML styling and folding the same
// text, turn about as above. ratio = ours / QsciLexerHTML in lines per second.
void BM_FullParseRatio(benchmark::State &state)
{
    SchemeView ours;
    HtmlView html;
    std::vector<double> tOurs, tHtml;
    const int lines = ours.source->lineCount();
    for (auto _ : state) {
        double a = threadSeconds();
        ours.parser.Refresh();
        for (int l = 0; l < lines; ++l)
            benchmark::DoNotOptimize(ours.parser.GetParsedLine(l));
        double b = threadSeconds();
        restyleAll(html.editor);
        double c = threadSeconds();
        tOurs.push_back(b - a);
        tHtml.push_back(c - b);
    }
    const double mo = percentile(tOurs, 0.5), mh = percentile(tHtml, 0.5);
    state.counters["ours_lines/s"] = lines / mo;
    state.counters["html_lines/s"] = lines / mh;
    state.counters["ratio"] = mh / mo;
}

// A one-character edit at line 50,000 (typed, then taken back, in turn), then
// the styling a view showing that line needs: Scintilla restyles from the
// edited line to the end of the screen (60 lines at most). "edit" is the
// insertion or deletion itself (Scintilla, QScintilla's own notifications and
// the parser's invalidation); "restyle" is the styling afterwards.
template <class View> void editRestyle(benchmark::State &state, int line, const char *text, int visible)
{
    View v;
    restyleAll(v.editor);
    const long len = static_cast<long>(std::strlen(text));
    std::vector<double> edit, restyle;
    bool insert = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (insert)
            v.editor.insertAt(QString::fromLatin1(text), line, 2);
        else
            v.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                                   static_cast<unsigned long>(v.editor.positionFromLineIndex(line, 2)), len);
        insert = !insert;
        auto t1 = std::chrono::steady_clock::now();
        long from = v.editor.positionFromLineIndex(line, 0);
        long to = v.editor.positionFromLineIndex(line + visible, 0);
        v.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(from), to);
        auto t2 = std::chrono::steady_clock::now();
        edit.push_back(std::chrono::duration<double>(t1 - t0).count());
        restyle.push_back(std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(restyle.back());
    }
    state.counters["restyle_median_ms"] = percentile(restyle, 0.5) * 1000.0;
    state.counters["restyle_p95_ms"] = percentile(restyle, 0.95) * 1000.0;
    state.counters["edit_median_ms"] = percentile(edit, 0.5) * 1000.0;
    state.counters["edit_p95_ms"] = percentile(edit, 0.95) * 1000.0;
}

void BM_EditRestyleVisible(benchmark::State &state) { editRestyle<SchemeView>(state, kLines / 2, "x", 60); }
void BM_EditRestyleVisibleHtml(benchmark::State &state) { editRestyle<HtmlView>(state, kLines / 2, "x", 60); }
// The worst edit: "<!--" typed near the top turns the rest into a comment;
// styling stays lazy (the visible lines only).
void BM_EditOpenCommentNearTop(benchmark::State &state) { editRestyle<SchemeView>(state, 10, "<!--", 60); }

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
BENCHMARK(BM_FullStyleRatio)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_FullParseRatio)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_EditRestyleVisible)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);
BENCHMARK(BM_EditRestyleVisibleHtml)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);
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
