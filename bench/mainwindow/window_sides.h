// What the benchmarks of the main window share: the program with its main
// window running in this process (off screen), a plain QsciScintilla with
// QsciLexerHTML set up like the program's view, and the timing helpers that
// drive both through the event loop.
#pragma once

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/AddNewFileTabParmClass.h"
#include "mainwindow/TZNTQEForm.h"
#include "platform/EditView.h"

#include <benchmark/benchmark.h>

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace vandrel::bench {

using Clock = std::chrono::steady_clock;

inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop for a while: timers fire, idle passes run, the views
// are painted.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes a paint of a widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }

private:
    QWidget *widget_;
};

struct Span {
    double wallMs = 0;
    double cpuMs = 0; // of this (the main) thread
};

// Runs the event loop until the watched widget has been painted and the loop
// is about to wait again (at most 10 s); the time from t0 and c0 to then.
inline Span untilPainted(PaintWatch &watch, Clock::time_point t0, double c0)
{
    Span span;
    QEventLoop loop;
    bool done = false;
    auto finish = [&] {
        if (done || !watch.painted)
            return;
        done = true;
        span.wallMs = msSince(t0);
        span.cpuMs = threadCpuMs() - c0;
        loop.quit();
    };
    const QMetaObject::Connection blocking = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, finish, Qt::DirectConnection);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (watch.painted)
        finish();
    else
        loop.exec();
    QObject::disconnect(blocking);
    return span;
}

// One key, sent to the view's window from inside the event loop (the way a
// key from the window system comes: shortcuts first, then the widget with
// the focus), until the loop is about to wait after the paint that shows it.
inline Span typeKey(QsciScintilla *view, Qt::Key key)
{
    PaintWatch watch(view->viewport());
    QWindow *window = view->window()->windowHandle();
    Clock::time_point t0;
    double c0 = 0;
    QEventLoop start;
    QTimer::singleShot(0, &start, [&] {
        t0 = Clock::now();
        c0 = threadCpuMs();
        QTest::keyClick(window, key);
        start.quit();
    });
    start.exec();
    return untilPainted(watch, t0, c0);
}

// Runs the event loop until the main thread has been quiet (under 2 ms of
// processor time in 200 ms; at most 60 s); the time from t0 and c0 until the
// quiet stretch began.
inline Span untilQuiet(Clock::time_point t0, double c0)
{
    Span busyUntil{msSince(t0), threadCpuMs() - c0};
    for (int i = 0; i < 300; ++i) {
        const double before = threadCpuMs();
        settle(200);
        if (threadCpuMs() - before < 2.0)
            break;
        busyUntil = {msSince(t0), threadCpuMs() - c0};
    }
    return busyUntil;
}

// Notes when an editor's background pass (wrapping, colouring as it idles)
// last ran: every editor widget runs them from a timer with no interval
// owned by its Scintilla object, which stops once the page is wrapped whole.
class BackgroundPasses : public QObject {
public:
    BackgroundPasses() { QCoreApplication::instance()->installEventFilter(this); }
    ~BackgroundPasses() override { QCoreApplication::instance()->removeEventFilter(this); }
    Clock::time_point last = Clock::now();
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            if (auto *timer = qobject_cast<QTimer *>(watched))
                if (timer->interval() == 0 && timer->parent() &&
                    std::strcmp(timer->parent()->metaObject()->className(), "QsciScintillaQt") == 0)
                    last = Clock::now();
        return false;
    }
};

// Runs the event loop until the page is quiet: for quietMs on end no
// editor's background pass has run, the main thread has used under 1% of
// that time (plus 1 ms), and, with styledWhole, every view in `views` is
// coloured to its end. At most capMs. The milliseconds from the call until
// the quiet stretch began (capMs and more when it never came).
inline double untilPageQuiet(const std::vector<QsciScintilla *> &views, int quietMs, bool styledWhole,
                             double capMs = 60000)
{
    static BackgroundPasses *passes = new BackgroundPasses;
    const Clock::time_point t0 = Clock::now();
    Clock::time_point since = t0;
    double cpuSince = threadCpuMs();
    auto styled = [&] {
        if (!styledWhole)
            return true;
        for (QsciScintilla *v : views)
            if (v->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) < v->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
                return false;
        return true;
    };
    while (msSince(t0) < capMs) {
        settle(std::min(50, quietMs));
        const Clock::time_point now = Clock::now();
        const double stretch = std::chrono::duration<double, std::milli>(now - since).count();
        if (passes->last > since || !styled() || threadCpuMs() - cpuSince > stretch / 100 + 1) {
            since = now;
            cpuSince = threadCpuMs();
        } else if (stretch >= quietMs) {
            break;
        }
    }
    return std::chrono::duration<double, std::milli>(since - t0).count();
}

// The page in a plain QsciScintilla: QsciLexerHTML, folding, line numbers,
// the caret line, word wrap as in the view `like` (set once the text is in),
// its font and size, in a top-level window of its own.
class PlainSide {
public:
    explicit PlainSide(EditView *like) : like_(like) {}
    QsciScintilla *view() const { return view_.get(); }

    void open(const QString &file)
    {
        close();
        view_ = std::make_unique<QsciScintilla>();
        lexer_ = std::make_unique<QsciLexerHTML>();
        QsciScintilla &v = *view_;
        v.setUtf8(true);
        lexer_->setDefaultFont(like_->font());
        lexer_->setFont(like_->font(), -1);
        v.setLexer(lexer_.get());
        v.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        v.setMarginLineNumbers(0, true);
        v.setMarginWidth(0, like_->marginWidth(0));
        v.setMarginWidth(1, like_->marginWidth(1));
        v.setCaretLineVisible(true);
        v.resize(like_->size());
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || !v.read(&f))
            std::abort();
        v.show();
        // Wrapping set before the text is read would wrap every line of it
        // at once (seconds on a big page); set now, the editor wraps the
        // lines in sight first and the rest as it idles.
        v.setWrapMode(like_->wrapMode());
        v.activateWindow();
        v.setFocus();
    }
    void close()
    {
        view_.reset();
        lexer_.reset();
    }

private:
    EditView *like_;
    std::unique_ptr<QsciScintilla> view_;
    std::unique_ptr<QsciLexerHTML> lexer_;
};

// The program, its main window with the program's default settings and its
// idle processing, in a profile of its own; only the validator engine is not
// loaded (a key never calls it). One per benchmark program: it lives until
// the program ends.
class OurSide {
public:
    static OurSide &instance()
    {
        static OurSide *side = new OurSide;
        return *side;
    }
    EditView *view() const { return form_->ActiveEditView; }

    // Opens a file in a tab as File Open does.
    bool open(const QString &file)
    {
        const std::u16string name = file.toStdU16String();
        AddNewFileTabParmClass parms(name.c_str(), -1, 0);
        if (form_->AddNewFileTab(parms) != 0)
            return false;
        form_->activateWindow();
        view()->setFocus();
        return true;
    }
    // Closes the current tab without asking.
    void close()
    {
        if (fileinfoclass *document = form_->getCurrentFileInfo())
            form_->CloseFileTab(form_->getCurrentTabControl(), document, 0x2);
    }

private:
    static int answerFirstButton(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *)
    {
        return 1; // the first standard button (OK, Yes)
    }
    static int noEngine(QWidget *)
    {
        static int module = 0;
        prgptr->vol->engineModule = &module;
        return 0;
    }

    OurSide()
    {
        for (const char *sub : {"home/.config", "home/.local/share", "home/.cache", "run", "tmp", "registry"})
            QDir().mkpath(profile_.path() + QLatin1Char('/') + QLatin1String(sub));
        const std::pair<const char *, const char *> vars[] = {
            {"HOME", "home"},          {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_DATA_HOME", "home/.local/share"},
            {"XDG_CACHE_HOME", "home/.cache"}, {"XDG_RUNTIME_DIR", "run"},   {"TMPDIR", "tmp"},
            {"VANDREL_REGISTRY_DIR", "registry"}};
        for (const auto &[name, sub] : vars)
            qputenv(name, (profile_.path() + QLatin1Char('/') + QLatin1String(sub)).toLocal8Bit());
        QFile::setPermissions(profile_.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        vandrel::setMessageBoxHandler(answerFirstButton);
        new prgclass(prgptr);
        prgptr->globalConfig.programFolder = StrStoreW(QStringLiteral(VANDREL_PROGRAM_DIR).toStdU16String().c_str());
        TZNTQEForm::loadEngine = noEngine;
        form_ = new TZNTQEForm();
        form_->resize(1280, 800);
        form_->startIdleProcessing();
        settle(300); // the first idle passes
        // no start-up tips over the editor
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != form_ && w->isVisible() && w->isWindow())
                w->hide();
    }

    QTemporaryDir profile_;
    TZNTQEForm *form_ = nullptr;
};

inline int runWindowBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vandrel::bench
