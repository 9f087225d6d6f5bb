// The scheme parser and the editor on a generated 100,000-line HTML/CSS/
// JavaScript/PHP page, each side beside Scintilla's QsciLexerHTML in a plain
// QsciScintilla doing the same work on the same text, turn about in one loop
// so that both see the same machine load; ratios are ours over theirs in
// time, medians of the rounds.
//
// "Ours" is set up as the program sets up a document and its view: an
// EditDocument (with its hidden host widget) whose schemes parse its text,
// and an EditView showing it through the document's parser.
#include "bench_pages.h"
#include "mixed_page.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"
#include "schemes/ParserErrors.h"
#include "schemes/TLMDEditParser.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sched.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>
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

// A view as the program sets one up: the document's own parser (which the
// document keeps up to date on every change) colours and folds the view.
struct ProgramView {
    EditDocument doc;
    EditView editor;
    std::unique_ptr<SciTextSource> source;
    std::unique_ptr<SchemeLexer> lexer;
    ProgramView()
    {
        DocumentSchemes &schemes = DocumentSchemes::of(doc);
        schemes.parser().setColorSchemeName(QStringLiteral("default"));
        schemes.parser().setSyntaxSchemeName(QStringLiteral("HTML"));
        schemes.parser().setMaxLineLengthToParse(2000);
        editor.setEditDocument(&doc);
        source = std::make_unique<SciTextSource>(&editor);
        lexer = std::make_unique<SchemeLexer>(&schemes.parser().parser(), source.get());
        editor.setLexer(lexer.get());
        editor.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        doc.loadText(QString::fromStdString(page()).toStdU16String());
        editor.resize(1000, 700);
    }
    TLMDEditParser &parser() { return DocumentSchemes::of(doc).parser().parser(); }
    void restart() { parser().Refresh(); }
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
        editor.resize(1000, 700);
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

void BM_SchemeLexerColourise(benchmark::State &state) { BM_FullStyle<ProgramView>(state); }
void BM_QsciLexerHtmlColourise(benchmark::State &state) { BM_FullStyle<HtmlView>(state); }

// Whole-text styling through the editor (the parse, every style run and every
// fold level handed to Scintilla) beside QsciLexerHTML styling and folding
// the same text. ratio = our time / its time (below 1: ours is faster).
//
// The first styling of a process (first_*): what the user waits for when the
// first page of a session is styled whole (its lines wrapped, the end of the
// page reached). Each round starts this program afresh for each side, turn
// about; the child sets up the page and its view as below (not timed), then
// styles the whole page once and tells its processor time.
//
// Warm re-styles (the other counters): the page styled again in one process,
// after a first styling that is not counted. Where our time goes, each a
// median of the same rounds, each part done as the lexer does it within a
// styling: the parse (parse_ms: the parser asked for the whole range, then
// each line's tokens, as SchemeLexer::styleText asks), and what Scintilla
// itself takes to receive the page's styles and fold levels once they are
// known (scintilla_ms: the same bytes handed over in pieces of a megabyte and
// the same levels set line by line, with the notices held back as the lexer
// holds them). The rest (handover_ms = ours_ms - parse_ms - scintilla_ms) is
// the lexer's own work between the two: turning tokens into style bytes.
struct Received {
    std::string styles;
    std::vector<long> levels;
};

Received received(QsciScintilla &e)
{
    Received r;
    const long n = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    r.styles.resize(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        r.styles[static_cast<size_t>(i)] = static_cast<char>(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
    for (int l = 0; l < e.lines(); ++l)
        r.levels.push_back(e.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(l)));
    return r;
}

void handOver(QsciScintilla &e, const Received &r)
{
    e.SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
    e.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
    constexpr size_t kPiece = 1 << 20;
    for (size_t at = 0; at < r.styles.size(); at += kPiece)
        e.SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(std::min(kPiece, r.styles.size() - at)),
                        r.styles.data() + at);
    const long mask = e.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    e.SendScintilla(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT, 1UL);
    for (size_t l = 0; l < r.levels.size(); ++l)
        e.SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, static_cast<unsigned long>(l), r.levels[l]);
    e.SendScintilla(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT, 0UL);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
}

// The parse a whole-page styling asks of the parser, reading the text as it
// reads it then: in one styling pass over the page's bytes held in one piece.
void parseAsTheLexerDoes(ProgramView &v, int lineCount)
{
    v.restart();
    auto *source = dynamic_cast<SciTextSource *>(v.parser().impl().Document());
    source->beginPass();
    const long length = v.editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    source->holdBytes(0, source->bytesAt(0, length), length);
    v.parser().impl().ParseRange(0, lineCount - 1);
    for (int l = 0; l < lineCount; ++l)
        benchmark::DoNotOptimize(v.parser().GetParsedLine(l));
    source->endPass();
}

// In a child process: the page and its view set up, then its first whole
// styling, whose processor time is written to standard output in ms.
template <class View> int firstStylingChild()
{
    View v;
    const double t = threadSeconds();
    restyleAll(v.editor);
    std::printf("%.3f\n", (threadSeconds() - t) * 1000.0);
    return 0;
}

// Starts this program as a child that times one side's first styling.
double firstStylingInAFreshProcess(const char *side)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-styling"), QString::fromLatin1(side)});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

void BM_FullStyleRatio(benchmark::State &state)
{
    // First stylings, each in a fresh process, turn about.
    std::vector<double> firstOurs, firstHtml;
    for (int round = 0; round < 7; ++round) {
        const bool oursFirst = round % 2 == 0;
        for (const char *side : {oursFirst ? "ours" : "html", oursFirst ? "html" : "ours"}) {
            const double ms = firstStylingInAFreshProcess(side);
            if (ms < 0) {
                state.SkipWithError("the child that times a first styling failed");
                return;
            }
            (std::strcmp(side, "ours") == 0 ? firstOurs : firstHtml).push_back(ms);
        }
    }

    ProgramView ours;
    HtmlView html;
    restyleAll(ours.editor);
    restyleAll(html.editor);
    const Received styled = received(ours.editor);
    const int lineCount = ours.editor.lines();
    std::vector<double> tOurs, tHtml, tParse, tScintilla;
    bool oursFirst = true;
    for (auto _ : state) {
        // each side goes first in every other round
        auto timeOurs = [&] {
            const double t = threadSeconds();
            ours.restart();
            restyleAll(ours.editor);
            tOurs.push_back(threadSeconds() - t);
        };
        auto timeHtml = [&] {
            const double t = threadSeconds();
            restyleAll(html.editor);
            tHtml.push_back(threadSeconds() - t);
        };
        if (oursFirst) {
            timeOurs();
            timeHtml();
        } else {
            timeHtml();
            timeOurs();
        }
        oursFirst = !oursFirst;
        state.PauseTiming();
        const double a = threadSeconds();
        parseAsTheLexerDoes(ours, lineCount);
        const double b = threadSeconds();
        handOver(ours.editor, styled);
        const double c = threadSeconds();
        tParse.push_back(b - a);
        tScintilla.push_back(c - b);
        // the page as the lexer leaves it, for the next round
        ours.restart();
        restyleAll(ours.editor);
        state.ResumeTiming();
    }
    const double lines = static_cast<double>(lineCount);
    const double mo = percentile(tOurs, 0.5), mh = percentile(tHtml, 0.5);
    const double mp = percentile(tParse, 0.5), ms = percentile(tScintilla, 0.5);
    const double fo = percentile(firstOurs, 0.5), fh = percentile(firstHtml, 0.5);
    state.counters["first_ours_ms"] = fo;
    state.counters["first_html_ms"] = fh;
    state.counters["first_time_ratio"] = fo / fh;
    state.counters["ours_lines/s"] = lines / mo;
    state.counters["html_lines/s"] = lines / mh;
    state.counters["time_ratio"] = mo / mh;
    state.counters["ours_ms"] = mo * 1000.0;
    state.counters["html_ms"] = mh * 1000.0;
    state.counters["parse_ms"] = mp * 1000.0;
    state.counters["scintilla_ms"] = ms * 1000.0;
    state.counters["handover_ms"] = (mo - mp - ms) * 1000.0;
}

// The parse alone (every line's tokens and the fold regions, read from the
// editor's own text), with nothing handed to the editor. QsciLexerHTML has
// no parse apart from its styling, so this sets our parse beside its whole
// styling and folding: how much room the hand-over has, not a like-for-like
// figure.
void BM_ParseOnlyBesideHtmlStyling(benchmark::State &state)
{
    ProgramView ours;
    HtmlView html;
    std::vector<double> tOurs, tHtml;
    const int lines = ours.editor.lines();
    for (auto _ : state) {
        double a = threadSeconds();
        ours.restart();
        for (int l = 0; l < lines; ++l)
            benchmark::DoNotOptimize(ours.parser().GetParsedLine(l));
        double b = threadSeconds();
        restyleAll(html.editor);
        double c = threadSeconds();
        tOurs.push_back(b - a);
        tHtml.push_back(c - b);
    }
    const double mo = percentile(tOurs, 0.5), mh = percentile(tHtml, 0.5);
    state.counters["parse_lines/s"] = lines / mo;
    state.counters["html_styling_lines/s"] = lines / mh;
    state.counters["parse_over_html_styling"] = mo / mh;
}

// A keystroke: one character typed at the caret (then taken back with
// Backspace, in turn), then what the screen needs: Scintilla restyles from
// the edited line to the end of the view (60 lines), with fold levels. Both
// sides show the page in a view; ours through the program's document (its
// hidden host widget included). Each round times ours, then theirs, at the
// same place; the counters give the medians, the 95th percentiles and the
// ratio of the medians (ours over theirs), and the medians of the edit alone
// (moving the caret and typing) and of the restyle after it, which together
// make the keystroke.
template <class View> double keystroke(View &v, int line, bool type, double *edit = nullptr)
{
    QsciScintilla &e = v.editor;
    const auto t0 = std::chrono::steady_clock::now();
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(e.positionFromLineIndex(line, 2) + (type ? 0 : 1)));
    if (type)
        e.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "x");
    else
        e.SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
    if (edit)
        *edit = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long from = e.positionFromLineIndex(line, 0);
    const long to = e.positionFromLineIndex(std::min(line + 60, e.lines() - 1), 0);
    e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(from), to);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void keystrokeRatio(benchmark::State &state, int line)
{
    ProgramView ours;
    HtmlView html;
    restyleAll(ours.editor);
    restyleAll(html.editor);
    std::vector<double> tOurs, tHtml, eOurs, eHtml, rOurs, rHtml;
    bool type = true, oursFirst = true;
    for (auto _ : state) {
        double ea = 0, eb = 0, a = 0, b = 0;
        // each side goes first in every other pair of rounds (a character
        // typed, then taken back)
        if (oursFirst) {
            a = keystroke(ours, line, type, &ea);
            b = keystroke(html, line, type, &eb);
        } else {
            b = keystroke(html, line, type, &eb);
            a = keystroke(ours, line, type, &ea);
        }
        type = !type;
        if (type)
            oursFirst = !oursFirst;
        tOurs.push_back(a);
        tHtml.push_back(b);
        eOurs.push_back(ea);
        eHtml.push_back(eb);
        rOurs.push_back(a - ea);
        rHtml.push_back(b - eb);
        state.SetIterationTime(a);
    }
    state.counters["ours_edit_ms"] = percentile(eOurs, 0.5) * 1000.0;
    state.counters["ours_restyle_ms"] = percentile(rOurs, 0.5) * 1000.0;
    state.counters["html_edit_ms"] = percentile(eHtml, 0.5) * 1000.0;
    state.counters["html_restyle_ms"] = percentile(rHtml, 0.5) * 1000.0;
    const double mo = percentile(tOurs, 0.5), mh = percentile(tHtml, 0.5);
    state.counters["ours_median_ms"] = mo * 1000.0;
    state.counters["ours_p95_ms"] = percentile(tOurs, 0.95) * 1000.0;
    state.counters["html_median_ms"] = mh * 1000.0;
    state.counters["html_p95_ms"] = percentile(tHtml, 0.95) * 1000.0;
    state.counters["time_ratio"] = mo / mh;
}

void BM_KeystrokeTop(benchmark::State &state) { keystrokeRatio(state, 10); }
void BM_KeystrokeMiddle(benchmark::State &state) { keystrokeRatio(state, kLines / 2); }
void BM_KeystrokeEnd(benchmark::State &state) { keystrokeRatio(state, kLines - 70); }

// What the document's hidden host widget costs a keystroke (the edit, the
// restyle of the view and its fold levels, as in BM_Keystroke*): the
// program's document and view type in blocks of rounds, in turn alone and
// with four more hidden widgets watching the same document, each set up as
// the host is (the first two keystrokes of a block, a character typed and
// taken back, are left out: a widget's first change after it is attached
// costs more). host_us = the difference of the medians over four; near zero
// when the host pays nothing per keystroke.
void BM_HostWidgetKeystroke(benchmark::State &state)
{
    ProgramView ours;
    restyleAll(ours.editor);
    constexpr int kWatchers = 4;
    constexpr int kBlock = 20;
    std::vector<std::unique_ptr<QsciScintilla>> watchers;
    const int line = static_cast<int>(state.range(0));
    std::vector<double> tAlone, tWatched;
    int round = 0;
    for (auto _ : state) {
        const int inBlock = round % kBlock;
        const bool watched = (round / kBlock) % 2 == 1;
        if (inBlock == 0) {
            state.PauseTiming();
            watchers.clear();
            for (int i = 0; watched && i < kWatchers; ++i) {
                auto w = std::make_unique<QsciScintilla>();
                w->setUtf8(true);
                w->hide();
                for (int kind = 0; kind < 3; ++kind)
                    w->markerDefine(QsciScintilla::Background, EditDocument::kLineKindMarkerBase + kind);
                w->setDocument(ours.doc.sciDocument());
                w->SendScintilla(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT, 1UL);
                w->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                                 static_cast<unsigned long>(QsciScintillaBase::SC_MOD_BEFOREINSERT |
                                                            QsciScintillaBase::SC_MOD_BEFOREDELETE));
                watchers.push_back(std::move(w));
            }
            state.ResumeTiming();
        }
        const double t = keystroke(ours, line, round % 2 == 0);
        if (inBlock >= 2)
            (watched ? tWatched : tAlone).push_back(t);
        state.SetIterationTime(t);
        ++round;
    }
    const double ma = percentile(tAlone, 0.5), mw = percentile(tWatched, 0.5);
    state.counters["alone_median_us"] = ma * 1e6;
    state.counters["watched_median_us"] = mw * 1e6;
    state.counters["host_us"] = (mw - ma) / kWatchers * 1e6;
}

// The worst edit: "<!--" typed near the top turns the rest into a comment;
// styling stays lazy (the visible lines only).
void BM_EditOpenCommentNearTop(benchmark::State &state)
{
    ProgramView v;
    restyleAll(v.editor);
    std::vector<double> times;
    bool insert = true;
    const int line = 10;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (insert)
            v.editor.insertAt(QStringLiteral("<!--"), line, 2);
        else
            v.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                                   static_cast<unsigned long>(v.editor.positionFromLineIndex(line, 2)), 4L);
        insert = !insert;
        long from = v.editor.positionFromLineIndex(line, 0);
        long to = v.editor.positionFromLineIndex(line + 60, 0);
        v.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(from), to);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.SetIterationTime(times.back());
    }
    state.counters["median_ms"] = percentile(times, 0.5) * 1000.0;
    state.counters["p95_ms"] = percentile(times, 0.95) * 1000.0;
}

// Loading the HTML schemes into a parser: the first document's (nothing
// else loaded in the process), and another document's while one stays open.
void BM_LoadHtmlSchemes(benchmark::State &state)
{
    for (auto _ : state) {
        TLMDEditParser parser;
        installLoaders(parser);
        parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    }
}

void BM_LoadHtmlSchemesWhileOneIsOpen(benchmark::State &state)
{
    TLMDEditParser open;
    installLoaders(open);
    open.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    for (auto _ : state) {
        TLMDEditParser parser;
        installLoaders(parser);
        parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    }
}

// The first parse of a page beside KSyntaxHighlighting's (the engine of
// KDE's editors) with its HTML definition, on each page of bench_pages.h
// (the argument): every line parsed in turn from the top, tokens and fold
// regions taken as they come. Each round starts a fresh process for each
// side, turn about (this program with --first-parse, and ksh_parse_anchor,
// built against Qt 5): each loads its schemes or definitions first (not
// timed), then times its first pass over the page and a few more passes
// from a fresh start (warm), in processor time. Both children of a round
// run on the same processor, and the rounds go round the processors this
// program may use: on a virtual machine some processors can be much slower
// than others, and a pair split between a slow and a fast one says nothing.
// Counters (medians): ours_first_ms, ksh_first_ms, first_speed_ratio (how
// many times faster ours is, over the rounds' own ratios), and the same for
// the warm passes.
int firstParseChild(const char *file, int warmPasses)
{
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::ReadOnly))
        return 3;
    TLMDEditParser parser;
    installLoaders(parser);
    parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    U16TextSource src(QString::fromUtf8(f.readAll()).toStdU16String());
    parser.SetDocument(&src);
    parser.SetMaxLineLengthToParse(2000);
    auto pass = [&] {
        const double t = threadSeconds();
        for (int l = 0; l < src.lineCount(); ++l)
            benchmark::DoNotOptimize(parser.GetParsedLine(l));
        return (threadSeconds() - t) * 1000.0;
    };
    const double first = pass();
    std::vector<double> warm;
    for (int i = 0; i < warmPasses; ++i) {
        parser.Refresh();
        warm.push_back(pass());
    }
    std::printf("%.3f %.3f\n", first, percentile(warm, 0.5));
    return 0;
}

// The first and warm times a child process tells, or nothing when it failed;
// the child runs on the given processor only (any, where it is -1).
std::optional<std::pair<double, double>> childTimes(const QString &program, const QStringList &arguments,
                                                    int processor = -1)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (processor >= 0)
        child.setChildProcessModifier([processor] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(processor, &one);
            sched_setaffinity(0, sizeof one, &one);
        });
    child.start(program, arguments);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
    if (figures.size() < 2)
        return std::nullopt;
    return std::pair{figures[0].toDouble(), figures[1].toDouble()};
}

void BM_FirstParseBesideKSyntaxHighlighting(benchmark::State &state)
{
#ifndef VANDREL_KSH_ANCHOR
    state.SkipWithError("built without KSyntaxHighlighting (package libkf5syntaxhighlighting-dev)");
    return;
#else
    static QTemporaryDir dir;
    const auto page = static_cast<vandrel::bench::Page>(state.range(0));
    const QString file = vandrel::bench::pageFile(page, dir.path());
    if (file.isEmpty()) {
        state.SkipWithError("the page's source is missing (packages git-doc and libjs-jquery)");
        return;
    }
    state.SetLabel(vandrel::bench::pageName(page));
    const QString warm = QStringLiteral("3");
    std::vector<double> firstOurs, firstKsh, warmOurs, warmKsh, firstRatios, warmRatios;
    std::vector<int> processors;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed))
                processors.push_back(c);
    int round = 0;
    for (auto _ : state) {
        const int processor = processors.empty() ? -1 : processors[static_cast<size_t>(round) % processors.size()];
        auto ours = [&] {
            return childTimes(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-parse"), file, warm},
                              processor);
        };
        auto ksh = [&] { return childTimes(QStringLiteral(VANDREL_KSH_ANCHOR), {file, warm}, processor); };
        std::optional<std::pair<double, double>> a, b;
        if (round++ % 2 == 0) {
            a = ours();
            b = ksh();
        } else {
            b = ksh();
            a = ours();
        }
        if (!a || !b) {
            state.SkipWithError("a child that parses the page failed");
            return;
        }
        firstOurs.push_back(a->first);
        warmOurs.push_back(a->second);
        firstKsh.push_back(b->first);
        warmKsh.push_back(b->second);
        firstRatios.push_back(b->first / a->first);
        warmRatios.push_back(b->second / a->second);
        state.SetIterationTime(a->first / 1000.0);
    }
    state.counters["ours_first_ms"] = percentile(firstOurs, 0.5);
    state.counters["ksh_first_ms"] = percentile(firstKsh, 0.5);
    state.counters["first_speed_ratio"] = percentile(firstRatios, 0.5);
    state.counters["ours_warm_ms"] = percentile(warmOurs, 0.5);
    state.counters["ksh_warm_ms"] = percentile(warmKsh, 0.5);
    state.counters["warm_speed_ratio"] = percentile(warmRatios, 0.5);
#endif
}

} // namespace

BENCHMARK(BM_ParserFullParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SchemeLexerColourise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QsciLexerHtmlColourise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullStyleRatio)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ParseOnlyBesideHtmlStyling)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_KeystrokeTop)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_KeystrokeMiddle)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_KeystrokeEnd)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_HostWidgetKeystroke)->Arg(10)->Arg(kLines / 2)->Arg(kLines - 70)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);
BENCHMARK(BM_EditOpenCommentNearTop)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(100);
BENCHMARK(BM_LoadHtmlSchemes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHtmlSchemesWhileOneIsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstParseBesideKSyntaxHighlighting)
    ->Arg(static_cast<int>(vandrel::bench::Page::Mixed))
    ->Arg(static_cast<int>(vandrel::bench::Page::RealRepeated))
    ->Arg(static_cast<int>(vandrel::bench::Page::Scripts))
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's file-type table and scheme collections, as at start-up.
    DocumentSchemes::initFileTypeTable(QStringLiteral(VANDREL_PROGRAM_DIR));
    if (argc == 4 && std::strcmp(argv[1], "--first-parse") == 0)
        return firstParseChild(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--first-styling") == 0)
        return std::strcmp(argv[2], "ours") == 0 ? firstStylingChild<ProgramView>() : firstStylingChild<HtmlView>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
