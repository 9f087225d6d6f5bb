// A 20 MB page in the main window (offscreen, word wrap on as shipped, the
// real validator engine of the program folder), before and after F6.
//
// The window is split: the same page is open twice, one copy in each view.
// The copy on the right is validated with F6 (thousands of errors and
// warnings: coloured lines, markers, the results list); the one on the left
// never is. Each round scrolls the left view, then the right one, by wheel
// steps of three lines, so both see the same machine load. Counters, in
// milliseconds of the main thread's processor time:
//   scroll_plain      a wheel step on the page never validated, with the
//                     repaint that shows it (median of the rounds' medians)
//   scroll_validated  the same on the validated page
//   validate          F6 itself, until the results are shown (the process's
//                     processor time: the engine checks markup on a thread
//                     of its own; validate_s: seconds of the clock)
//   busy_after        what the window used from then until it was quiet
//                     again, its event loop and idle passes running as in
//                     the program: quiet is a second that costs no more
//                     than idle_before and 5 ms, the window's own idle
//   quiet_after_s     how long that took, in seconds of the clock
//   idle_before       a second of the event loop just before F6
// Before F6 the window is left until both pages are laid out and coloured
// to their ends and it is quiet, so that what follows F6 is F6's: the
// editor wraps a page's lines in the background after it opens (tens of
// seconds of a core for 20 MB, minutes on a loaded machine), and a round
// that F6 started before that was done would count the rest of it as F6's.
// A round whose pages are not laid out within ten minutes is not measured.
// Nine rounds: a round now and then that is not like the others is what this
// benchmark is for.
//   idle_plain, idle_validated  a second of the event loop with the caret
//                     in each view, once everything settled
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "mainwindow/DocumentTabStrip.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kPageBytes = 20LL * 1024 * 1024;
constexpr int kRounds = 7;
constexpr int kStepsPerRound = 12;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop for ms; returns the main thread's processor time used.
double runLoop(int ms)
{
    const double before = threadCpuMs();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return threadCpuMs() - before;
}

struct Settled {
    double cpuMs = 0;
    double seconds = 0;
    bool quiet = false;
};

// Before F6 the window settles to the cost of its own idle; a second under
// this is taken for quiet.
constexpr double kSettledMs = 20;
// After F6: a second that costs no more than the idle second before F6 and
// this, the window's own idle give or take.
constexpr double kIdleSlackMs = 5;

bool styledToTheEnd(const std::vector<EditView *> &views)
{
    return std::all_of(views.begin(), views.end(), [](EditView *view) {
        return view->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) >=
               view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    });
}

// Runs the event loop until a second passes that uses no more than quietMs
// of processor time and the views' texts are coloured to their ends (the
// editor colours lines as it wraps them), at most limitMs.
Settled settle(double quietMs, const std::vector<EditView *> &views = {}, qint64 limitMs = 180000)
{
    Settled settled;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        const double used = runLoop(1000);
        settled.cpuMs += used;
        if (used <= quietMs && styledToTheEnd(views)) {
            settled.quiet = true;
            break;
        }
    }
    settled.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    return settled;
}

// A page a web author might have: a head with a style sheet and a script,
// then sections of prose in long lines (they wrap), each with a few faults
// the validator reports (an obsolete attribute, a misnested end tag, an
// unknown element), repeated up to the size.
QString writePage(const QString &folder)
{
    const QString name = folder + QStringLiteral("/big.html");
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>A long page</title>\n"
            "<style>\n  body { color: #333; margin: 0 auto; }\n  .note { font-style: italic; }\n</style>\n"
            "<script>\n  function greet(name) { return \"Hello, \" + name; }\n</script>\n</head>\n<body>\n");
    QByteArray block;
    for (int n = 0; block.size() < (1 << 20); ++n) {
        const QByteArray id = QByteArray::number(n);
        block += "<div class=\"section\" id=\"s" + id + "\">\n<h2>Section " + id + "</h2>\n";
        block += "<p>This paragraph tells the reader about section " + id +
                 " in sentences long enough to wrap at the right edge of the editor, with a <a href=\"page" + id +
                 ".html\">link to the next page</a>, some <em>emphasis</em> and a caf\xc3\xa9 &amp; more text after "
                 "it, so that the line goes on for a while before it ends.</p>\n";
        block += "<p><img src=\"a.png\" alt=\"a\" border=\"0\"></p>\n";
        block += "<p>Second <b>bold</i> paragraph.</p>\n<foo>Unknown element</foo>\n</div>\n";
    }
    for (qint64 written = 0; written < kPageBytes;)
        written += f.write(block);
    f.write("</body>\n</html>\n");
    return name;
}

int answerBoxes(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *)
{
    return 1; // the first standard button
}

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

void closeDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->close();
}

// One wheel step down (three lines) in the view, with the repaint it asks
// for; returns the processor time.
double wheelStep(EditView *view, bool down)
{
    const QPoint at = view->viewport()->rect().center();
    const double before = threadCpuMs();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    return threadCpuMs() - before;
}

// The median step of one round; the view goes down, then back up, so every
// round scrolls the same lines.
double scrollRound(EditView *view)
{
    std::vector<double> steps;
    for (int i = 0; i < kStepsPerRound; ++i)
        steps.push_back(wheelStep(view, true));
    for (int i = 0; i < kStepsPerRound; ++i)
        steps.push_back(wheelStep(view, false));
    return median(steps);
}

class Program {
public:
    Program()
    {
        for (const char *sub : {"home/.config", "home/.local/share", "home/.cache", "run", "tmp", "registry"})
            QDir().mkpath(root_.path() + QLatin1Char('/') + QLatin1String(sub));
        QFile::setPermissions(root_.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto set = [this](const char *name, const char *sub) {
            qputenv(name, (root_.path() + QLatin1Char('/') + QLatin1String(sub)).toUtf8());
        };
        set("HOME", "home");
        set("XDG_CONFIG_HOME", "home/.config");
        set("XDG_DATA_HOME", "home/.local/share");
        set("XDG_CACHE_HOME", "home/.cache");
        set("XDG_RUNTIME_DIR", "run");
        set("TMPDIR", "tmp");
        set("VANDREL_REGISTRY_DIR", "registry");
        vandrel::setMessageBoxHandler(&answerBoxes);
        new prgclass(prgptr);
        prgptr->globalConfig.programFolder =
            StrStoreW(QStringLiteral(VANDREL_PROGRAM_DIR).toStdU16String().c_str());
        TZNTQEForm::loadEngine = &realEngine;
        form_ = new TZNTQEForm();
        // No tips and no welcome at the start: nothing covers the views.
        prgptr->iface->TipFlags &= ~0x2u;
        prgptr->iface->Flags5 &= ~0x40000u;
        form_->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
        prgptr->iface->Flags40 |= 0x8000; // the split view
        form_->ApplyViewSettings(0);
        form_->resize(1400, 900);
        form_->show();
        form_->startIdleProcessing();
        closeDialogs();
    }
    ~Program()
    {
        TZNTQEForm::loadEngine = nullptr;
        vandrel::setMessageBoxHandler(nullptr);
        delete std::exchange(ZNTQEForm, nullptr);
        delete std::exchange(prgptr, nullptr);
    }
    TZNTQEForm &form() { return *form_; }
    QString folder() const { return root_.path(); }

    // Opens the page in a tab of the strip; the strip's view shows it.
    fileinfoclass *open(const QString &path, DocumentTabStrip *strip)
    {
        const std::u16string name = path.toStdU16String();
        AddNewFileTabParmClass parms(name.c_str(), -1, 0);
        parms.tabControl = strip;
        if (form_->AddNewFileTab(parms) != 0)
            return nullptr;
        return form_->getCurrentFileInfo();
    }

private:
    QTemporaryDir root_;
    TZNTQEForm *form_ = nullptr;
};

void BM_ScrollValidatedPage(benchmark::State &state)
{
    for (auto _ : state) {
        Program program;
        TZNTQEForm &form = program.form();
        const QString page = writePage(program.folder());
        auto *strip1 = form.findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"));
        auto *strip2 = form.findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl2"));
        fileinfoclass *plain = program.open(page, strip1);
        // The same file again, as another document: a copy under another name.
        const QString copy = program.folder() + QStringLiteral("/big-copy.html");
        QFile::copy(page, copy);
        form.LMDEdit2->setFocus();
        form.ActiveEditView = form.LMDEdit2;
        fileinfoclass *validated = program.open(copy, strip2);
        if (!plain || !validated || form.LMDEdit1->editDocument() != plain->document ||
            form.LMDEdit2->editDocument() != validated->document) {
            state.SkipWithError("the page did not open in both views");
            return;
        }
        closeDialogs();
        const std::vector<EditView *> views{form.LMDEdit1, form.LMDEdit2};
        if (!settle(kSettledMs, views, 600000).quiet) {
            state.SkipWithError("the pages were not laid out and coloured within ten minutes");
            return;
        }
        const double idleBefore = runLoop(1000);

        // F6 in the right view.
        form.ActiveEditView = form.LMDEdit2;
        form.LMDEdit2->setFocus();
        QElapsedTimer clock;
        clock.start();
        const double beforeF6 = processCpuMs();
        form.ToolsValidateClick(nullptr);
        const double validateMs = processCpuMs() - beforeF6;
        const double validateSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
        if (validated->resultHandle < 0) {
            state.SkipWithError("the page was not validated");
            return;
        }
        const Settled after = settle(idleBefore + kIdleSlackMs);
        closeDialogs();

        std::vector<double> plainRounds, validatedRounds;
        for (int round = 0; round < kRounds; ++round) {
            plainRounds.push_back(scrollRound(form.LMDEdit1));
            validatedRounds.push_back(scrollRound(form.LMDEdit2));
        }
        settle(kSettledMs);
        form.LMDEdit1->setFocus();
        const double idlePlain = runLoop(1000);
        form.LMDEdit2->setFocus();
        const double idleValidated = runLoop(1000);

        state.SetIterationTime(static_cast<double>(clock.elapsed()) / 1000.0);
        state.counters["scroll_plain"] = median(plainRounds);
        state.counters["scroll_validated"] = median(validatedRounds);
        state.counters["validate"] = validateMs;
        state.counters["validate_s"] = validateSeconds;
        state.counters["busy_after"] = after.cpuMs;
        state.counters["quiet_after_s"] = after.seconds;
        state.counters["idle_before"] = idleBefore;
        state.counters["idle_plain"] = idlePlain;
        state.counters["idle_validated"] = idleValidated;
        state.counters["messages"] = validated->messages.counters.empty() ? 0 : validated->messages.counters[0];
    }
}

BENCHMARK(BM_ScrollValidatedPage)->Iterations(1)->Repetitions(9)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
