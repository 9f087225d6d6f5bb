// A 5 MB page on one line, opened as the program opens a file into a tab
// (the document with its schemes, a view colouring through its parser),
// beside a plain QsciScintilla with QsciLexerHTML reading the same file.
// Both views are shown; each round works on ours, then on theirs, so both
// see the same machine load. The counters give, in milliseconds of this
// thread's processor time (medians of the rounds, after one round on each
// side that is not counted):
//   end        the caret moved to the line's end, with the repaint after it
//   keystroke  a character typed there, with the repaint that shows it
//   ctrl_home  Ctrl+Home with its repaint
//   idle_end   what the window uses in a second of its event loop with the
//              caret blinking at the line's end (idle_home: at its start)
// and the ratio of ours over theirs for each.
#include "documents/DocumentFile.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"

#include <benchmark/benchmark.h>

#include <Qsci/qscilexerhtml.h>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

const QString &longLineFile() {
    static QTemporaryDir dir;
    static const QString name = dir.path() + QStringLiteral("/line.html");
    if (!QFile::exists(name)) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write("<!DOCTYPE html><html><head><title>One line</title></head><body>");
        const QByteArray cell = "<p class=\"row\">Caf\xc3\xa9 <b>bold</b> &amp; <a href=\"x.html\">link</a> text</p>";
        qint64 written = 0;
        while (written < 5 * 1024 * 1024)
            written += f.write(cell);
        f.write("</body></html>");
    }
    return name;
}

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Processor time of a key handled by the view and of the repaint after it.
double key(QsciScintilla &view, int key, Qt::KeyboardModifiers modifiers, const QString &text = QString()) {
    const double c0 = threadSeconds();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&view, &release);
    view.viewport()->repaint();
    return threadSeconds() - c0;
}

double toEnd(QsciScintilla &view) {
    const double c0 = threadSeconds();
    view.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    view.viewport()->repaint();
    return threadSeconds() - c0;
}

// Processor time the window uses over `ms` of its event loop.
double idle(int ms) {
    const double c0 = threadSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return threadSeconds() - c0;
}

// The page in a tab, as the program shows it.
struct OursPage {
    EditDocument doc;
    EditView view;
    vandrel::SciTextSource source{&view};
    OursPage() {
        DocumentSchemes &schemes = DocumentSchemes::of(doc);
        schemes.parser().setColorSchemeName(QStringLiteral("default"));
        schemes.parser().setSyntaxSchemeName(QStringLiteral("HTML"));
        view.resize(1000, 700);
        view.setEditDocument(&doc);
        view.setLexer(new vandrel::SchemeLexer(&schemes.parser().parser(), &source, &view));
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        std::u16string error;
        if (documents::loadDocumentFromFile(longLineFile().toStdU16String(), &doc, -1, error) != 0)
            std::abort();
        view.show();
        view.repaint();
    }
};

struct PlainPage {
    QsciScintilla view;
    QsciLexerHTML lexer;
    PlainPage() {
        view.resize(1000, 700);
        view.setUtf8(true);
        view.setLexer(&lexer);
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        QFile f(longLineFile());
        if (!f.open(QIODevice::ReadOnly) || !view.read(&f))
            std::abort();
        view.show();
        view.repaint();
    }
};

using Times = std::map<std::string, std::vector<double>>;

void round(QsciScintilla &view, Times &t) {
    t["end"].push_back(toEnd(view));
    t["keystroke"].push_back(key(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    t["idle_end"].push_back(idle(1000));
    t["ctrl_home"].push_back(key(view, Qt::Key_Home, Qt::ControlModifier));
    t["idle_home"].push_back(idle(1000));
}

void BM_LongLineBesidePlainEditor(benchmark::State &state) {
    OursPage ours;
    PlainPage plain;
    Times tOurs, tPlain;
    // The first round on either side costs seconds more than the later ones
    // (the first trips over the whole line, in both editors): it runs
    // uncounted, so that the medians are those of a page already at work.
    Times warmUp;
    round(ours.view, warmUp);
    round(plain.view, warmUp);
    for (auto _ : state) {
        round(ours.view, tOurs);
        round(plain.view, tPlain);
        state.SetIterationTime(tOurs["keystroke"].back() + tOurs["ctrl_home"].back());
    }
    for (const auto &[name, times] : tOurs) {
        const double mo = median(times), mp = median(tPlain[name]);
        state.counters["ours_" + name + "_ms"] = mo * 1000.0;
        state.counters["plain_" + name + "_ms"] = mp * 1000.0;
        state.counters[name + "_ratio"] = mp > 0 ? mo / mp : 0;
    }
}
BENCHMARK(BM_LongLineBesidePlainEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DocumentSchemes::initFileTypeTable(QStringLiteral(VANDREL_PROGRAM_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
