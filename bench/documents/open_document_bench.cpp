// Opening a 20 MB HTML page until its first screen is styled, beside a plain
// QsciScintilla with QsciLexerHTML opening the same file (QsciScintilla::read)
// and painting its first screen: turn about in one program (each side
// first in every other round); the counters give the medians, their ratio (ours
// over theirs in time) and the resident memory each side added. Opening
// styles the visible lines (and the lexer's look-ahead), not the whole file.
#include "documents/DocumentFile.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"

#include "qt_bench_main.h"

#include <Qsci/qscilexerhtml.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

long residentBytes() {
    malloc_trim(0);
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

// Processor time of this thread: on a busy machine wall time mostly measures
// the others.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Opened {
    double seconds = 0;
    double cpuSeconds = 0;
    long addedBytes = 0;
    long length = 0;
    long styled = 0;
};

// As the program opens a file into a tab: the document with its schemes,
// loaded from the file, shown in a view that colours through its parser.
Opened openOurs(const QString &file) {
    const long before = residentBytes();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadSeconds();
    Opened o;
    {
        EditDocument doc;
        DocumentSchemes &schemes = DocumentSchemes::of(doc);
        schemes.parser().setColorSchemeName(QStringLiteral("default"));
        schemes.parser().setSyntaxSchemeName(QStringLiteral("HTML"));
        schemes.parser().setMaxLineLengthToParse(2000);
        EditView view;
        view.resize(1000, 700);
        view.setEditDocument(&doc);
        vandrel::SciTextSource source(&view);
        vandrel::SchemeLexer lexer(&schemes.parser().parser(), &source);
        view.setLexer(&lexer);
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        std::u16string error;
        if (documents::loadDocumentFromFile(file.toStdU16String(), &doc, -1, error) != 0)
            std::abort();
        view.show();
        benchmark::DoNotOptimize(view.grab()); // paints, and so styles, the first screen
        o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        o.cpuSeconds = threadSeconds() - c0;
        o.addedBytes = residentBytes() - before;
        o.styled = view.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        o.length = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    }
    return o;
}

Opened openPlain(const QString &file) {
    const long before = residentBytes();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadSeconds();
    Opened o;
    {
        QsciScintilla view;
        view.resize(1000, 700);
        view.setUtf8(true);
        QsciLexerHTML lexer;
        view.setLexer(&lexer);
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || !view.read(&f))
            std::abort();
        view.show();
        benchmark::DoNotOptimize(view.grab());
        o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        o.cpuSeconds = threadSeconds() - c0;
        o.addedBytes = residentBytes() - before;
        o.styled = view.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        o.length = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    }
    return o;
}

template <class T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

void BM_OpenLargePageBesidePlainEditor(benchmark::State &state) {
    const QString file = bigFile();
    std::vector<double> tOurs, tPlain, cOurs, cPlain;
    std::vector<long> mOurs, mPlain;
    Opened ours, plain;
    // Each side opens first in every other round: the one that runs second
    // finds the allocator and the file cache as the first left them.
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            ours = openOurs(file);
            plain = openPlain(file);
        } else {
            plain = openPlain(file);
            ours = openOurs(file);
        }
        oursFirst = !oursFirst;
        tOurs.push_back(ours.seconds);
        tPlain.push_back(plain.seconds);
        cOurs.push_back(ours.cpuSeconds);
        cPlain.push_back(plain.cpuSeconds);
        mOurs.push_back(ours.addedBytes);
        mPlain.push_back(plain.addedBytes);
        state.SetIterationTime(ours.seconds);
    }
    const double fileBytes = static_cast<double>(QFile(file).size());
    state.counters["ours_ms"] = median(tOurs) * 1000.0;
    state.counters["plain_ms"] = median(tPlain) * 1000.0;
    state.counters["time_ratio"] = median(tOurs) / median(tPlain);
    state.counters["ours_cpu_ms"] = median(cOurs) * 1000.0;
    state.counters["plain_cpu_ms"] = median(cPlain) * 1000.0;
    state.counters["cpu_time_ratio"] = median(cOurs) / median(cPlain);
    state.counters["ours_added_per_file_byte"] = static_cast<double>(median(mOurs)) / fileBytes;
    state.counters["plain_added_per_file_byte"] = static_cast<double>(median(mPlain)) / fileBytes;
    state.counters["ours_styled_fraction"] = ours.length ? static_cast<double>(ours.styled) / static_cast<double>(ours.length) : 0;
    state.counters["plain_styled_fraction"] =
        plain.length ? static_cast<double>(plain.styled) / static_cast<double>(plain.length) : 0;
}
BENCHMARK(BM_OpenLargePageBesidePlainEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DocumentSchemes::initFileTypeTable(QStringLiteral(VANDREL_PROGRAM_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
