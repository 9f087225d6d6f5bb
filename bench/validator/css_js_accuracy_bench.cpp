// How many faults the engine's style-sheet and script checks find, and how
// many of its messages are real, beside the references: the W3C Nu
// checker's CSS mode ("vnu --css", from npm's vnu-jar on Java) for sheets
// and "node --check" for scripts.
//
// Recall: the seeded-fault corpus (tests/validator/fixtures/seeded), one
// fault per file; a checker finds a fault when it reports an error or
// warning on one of the fault's lines.
// Speed: the seconds per MB (10^6 bytes) the engine takes on the real
// sheets, and on the real and clean scripts node accepts, each checked once
// by name (the engine reads the file, checks it, and its messages are read),
// as time passes and as processor time.
// Precision: real sheets and scripts (from npm packages scripts/bench.sh
// installs into build-bench/accuracy) and the clean corpus. A message of
// the engine on a real sheet counts as real when the Nu checker reports the
// same line; on a real script every error is false (node accepts them all,
// which the run checks); on the clean corpus every message is false.
//
// Each reference runs as a child process with an argument list; a missing
// one is named and its column left empty.
#include "validator/ZntValidatorApi.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QStringList>

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Seeded {
    QString path;
    int first = 0, last = 0;
};

using LineSet = std::set<int>;

// The engine, loaded once, checking one file at a time (file mode).
class Engine {
public:
    Engine()
    {
        // VANDREL_ACCURACY_ENGINE names another build of the engine to measure
        // (an earlier one, for a before-and-after figure).
        const char *other = std::getenv("VANDREL_ACCURACY_ENGINE");
        const std::string library =
            other && *other ? std::string(other) : std::string(VANDREL_PROGRAM_DIR) + "/" + ZNT_ENGINE_FILE_NAME;
        module_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module_)
            return;
#define ZNT_BIND(name) name = reinterpret_cast<Pfn##name>(dlsym(module_, #name));
        ZNT_ENGINE_ENTRY_POINTS(ZNT_BIND)
#undef ZNT_BIND
        config_ = ZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
        ZNTSetStringW(config_, ENGINE_CFG_STR_CLIENT_NAME, u"ZNTEditor");
        ZNTHTMLConfiguration(nullptr, config_, 1);
    }
    bool loaded() const { return module_ != nullptr; }

    // Lines with an error or warning.
    LineSet check(const QString &file)
    {
        LineSet lines;
        const int32_t job = ZNTGetNewHandle(ENGINE_HANDLE_JOB);
        ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, ENGINE_JOB_VALIDATE);
        ZNTSetFlag(job, ENGINE_JOB_FLAGS_FILE_INPUT.id, 0x10, 1);
        ZNTSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, reinterpret_cast<const char16_t *>(file.utf16()));
        const int32_t result = ZNTRunJob(nullptr, config_, job, 0);
        if (result >= 0) {
            const int32_t count = ZNTGetIntegerEZ(result, ENGINE_RESULT_INT_MESSAGES);
            for (int32_t i = 1; i <= count; ++i) {
                // Errors and warnings on a line ("the document is empty" has none).
                const int32_t type = ZNTGetInteger2EZ(result, ENGINE_MSG_INT_TYPE, i);
                const int32_t line = ZNTGetInteger2EZ(result, ENGINE_MSG_INT_LINE, i);
                if ((type == 1 || type == 2) && line >= 1)
                    lines.insert(line);
            }
            ZNTFreeHandle(result, 0);
        }
        ZNTFreeHandle(job, 0);
        return lines;
    }

#define ZNT_DECLARE(name) Pfn##name name = nullptr;
    ZNT_ENGINE_ENTRY_POINTS(ZNT_DECLARE)
#undef ZNT_DECLARE

private:
    void *module_ = nullptr;
    int32_t config_ = -1;
};

QString sourceDir() { return QString::fromUtf8(VANDREL_SOURCE_DIR); }
QString accuracyDir() { return sourceDir() + "/build-bench/accuracy"; }

std::vector<Seeded> seededFaults(const QString &folder)
{
    std::vector<Seeded> out;
    QFile list(sourceDir() + "/tests/validator/fixtures/seeded/faults.txt");
    if (!list.open(QIODevice::ReadOnly))
        return out;
    while (!list.atEnd()) {
        const QStringList fields = QString::fromUtf8(list.readLine()).simplified().split(' ');
        if (fields.size() == 3 && fields[0].startsWith(folder + "/"))
            out.push_back({sourceDir() + "/tests/validator/fixtures/seeded/" + fields[0], fields[1].toInt(),
                           fields[2].toInt()});
    }
    return out;
}

QStringList filesUnder(const QString &folder, const QStringList &patterns, const QStringList &skip = {})
{
    QStringList out;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        bool skipped = false;
        for (const QString &s : skip)
            skipped = skipped || f.contains(s);
        if (!skipped)
            out << f;
    }
    out.sort();
    return out;
}

// Runs a program; false when it could not be started.
bool run(const QString &program, const QStringList &arguments, QString &output, int &exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return false;
    p.closeWriteChannel();
    p.waitForFinished(600000);
    output = QString::fromUtf8(p.readAll());
    exitCode = p.exitCode();
    return true;
}

QString vnuJar() { return accuracyDir() + "/node_modules/vnu-jar/build/dist/vnu.jar"; }

// The Nu checker's lines per file ("file":L.C-L.C: error: ...).
std::map<QString, LineSet> vnuLines(const QStringList &files, bool &available)
{
    std::map<QString, LineSet> out;
    QString output;
    int code = 0;
    available = QFile::exists(vnuJar()) &&
                run("java", QStringList{"-jar", vnuJar(), "--css", "--errors-only", "--format", "gnu"} + files,
                    output, code);
    if (!available)
        return out;
    static const QRegularExpression line(QStringLiteral("^\"?(.*?)\"?:(\\d+)\\.\\d+(?:-\\d+\\.\\d+)?: (?:error|warning|info warning)"));
    for (const QString &l : output.split('\n')) {
        const auto m = line.match(l);
        if (m.hasMatch()) {
            QString file = m.captured(1);
            if (file.startsWith("file:"))
                file = QUrl(file).toLocalFile();
            out[file].insert(m.captured(2).toInt());
        }
    }
    return out;
}

// node --check: the line of its error, 0 when it accepts the script.
int nodeLine(const QString &file, bool &available)
{
    QString output;
    int code = 0;
    available = run("node", {"--check", file}, output, code);
    if (!available || code == 0)
        return 0;
    static const QRegularExpression where(QStringLiteral(":(\\d+)\\s*$"), QRegularExpression::MultilineOption);
    const auto m = where.match(output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// node's answers are kept between runs, per node version, file, size and
// modification time: the real scripts are pinned versions, and node takes
// most of a run's time.
class NodeVerdicts {
public:
    NodeVerdicts()
    {
        QString version;
        int code = 0;
        if (!run("node", {"--version"}, version, code) || code != 0)
            return;
        file_ = accuracyDir() + "/node-check-" + version.trimmed() + ".txt";
        QFile in(file_);
        if (in.open(QIODevice::ReadOnly))
            while (!in.atEnd()) {
                const QString line = QString::fromUtf8(in.readLine()).chopped(1);
                const qsizetype tab = line.lastIndexOf('\t');
                if (tab > 0)
                    known_[line.left(tab)] = line.mid(tab + 1).toInt();
            }
    }
    ~NodeVerdicts()
    {
        QFile out(file_);
        if (added_ && !file_.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (const auto &[key, line] : known_)
                out.write((key + '\t' + QString::number(line) + '\n').toUtf8());
    }
    NodeVerdicts(const NodeVerdicts &) = delete;
    NodeVerdicts &operator=(const NodeVerdicts &) = delete;

    int line(const QString &file, bool &available)
    {
        available = !file_.isEmpty();
        if (!available)
            return 0;
        const QFileInfo info(file);
        const QString key = file + '\t' + QString::number(info.size()) + '\t' +
                            QString::number(info.lastModified().toMSecsSinceEpoch());
        if (const auto it = known_.find(key); it != known_.end())
            return it->second;
        const int l = nodeLine(file, available);
        if (available) {
            known_[key] = l;
            added_ = true;
        }
        return l;
    }

private:
    QString file_;
    std::map<QString, int> known_;
    bool added_ = false;
};

bool hit(const LineSet &lines, const Seeded &s)
{
    for (int l : lines)
        if (l >= s.first && l <= s.last)
            return true;
    return false;
}

// The engine's time over a set of files, as time passes and as processor
// time (which a busy machine disturbs less).
class Speed {
public:
    template <typename Check>
    auto time(const QString &file, Check check)
    {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        auto result = check();
        cpu_ += cpuSeconds() - cpuStart;
        seconds_ += double(timer.nsecsElapsed()) / 1e9;
        megabytes_ += double(QFileInfo(file).size()) / 1e6;
        return result;
    }
    double perMegabyte() const { return megabytes_ > 0 ? seconds_ / megabytes_ : 0.0; }
    void print(const char *what) const
    {
        std::printf("  engine speed:    %.3f s per MB of the %s (processor time %.3f s per MB; %.1f MB, each checked "
                    "once)\n",
                    perMegabyte(), what, megabytes_ > 0 ? cpu_ / megabytes_ : 0.0, megabytes_);
    }

private:
    static double cpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    double seconds_ = 0, cpu_ = 0, megabytes_ = 0;
};

double percent(size_t part, size_t whole) { return whole ? 100.0 * double(part) / double(whole) : 0; }

void BM_CssAndScriptAccuracy(benchmark::State &state)
{
    Engine engine;
    if (!engine.loaded()) {
        state.SkipWithError("the engine did not load");
        return;
    }
    for (auto _ : state) {
        // Sheets: recall on the seeded corpus.
        const std::vector<Seeded> sheets = seededFaults("css");
        QStringList sheetFiles;
        for (const Seeded &s : sheets)
            sheetFiles << s.path;
        const QStringList realSheets =
            filesUnder(accuracyDir() + "/node_modules", {"*.css"}, {".min.css", "/vnu-jar/", "/test/", "/src/"});
        const QStringList cleanSheets = filesUnder(sourceDir() + "/tests/validator/fixtures/seeded/clean", {"*.css"});
        bool vnu = false;
        const auto reference = vnuLines(sheetFiles + realSheets + cleanSheets, vnu);
        size_t engineFound = 0, vnuFound = 0;
        for (const Seeded &s : sheets) {
            engineFound += hit(engine.check(s.path), s);
            if (vnu)
                vnuFound += hit(reference.count(s.path) ? reference.at(s.path) : LineSet(), s);
        }
        // Sheets: precision on real sheets (agreement with the Nu checker)
        // and the clean corpus.
        size_t engineMessages = 0, agreed = 0, vnuMessages = 0, cleanFalse = 0, vnuCleanFalse = 0;
        Speed sheetSpeed;
        for (const QString &f : realSheets) {
            const LineSet mine = sheetSpeed.time(f, [&] { return engine.check(f); });
            const LineSet theirs = reference.count(f) ? reference.at(f) : LineSet();
            engineMessages += mine.size();
            vnuMessages += theirs.size();
            for (int l : mine)
                agreed += theirs.count(l);
        }
        for (const QString &f : cleanSheets) {
            cleanFalse += engine.check(f).size();
            vnuCleanFalse += reference.count(f) ? reference.at(f).size() : 0;
        }
        std::printf("\nStyle sheets: %zu seeded faults, %lld real sheets, %lld clean sheets\n", sheets.size(),
                    static_cast<long long>(realSheets.size()), static_cast<long long>(cleanSheets.size()));
        std::printf("  engine:          recall %5.1f%%  precision on real sheets %5.1f%% (%zu of %zu lines the Nu "
                    "checker also flags)  clean-sheet messages %zu\n",
                    percent(engineFound, sheets.size()), percent(agreed, engineMessages), agreed, engineMessages,
                    cleanFalse);
        if (vnu)
            std::printf("  Nu checker CSS:  recall %5.1f%%  lines flagged on real sheets %zu  clean-sheet messages %zu\n",
                        percent(vnuFound, sheets.size()), vnuMessages, vnuCleanFalse);
        else
            std::printf("  Nu checker CSS:  not available (run scripts/bench.sh to install it)\n");
        sheetSpeed.print("real sheets");
        state.counters["css_s_per_MB"] = sheetSpeed.perMegabyte();
        state.counters["css_recall_pct"] = percent(engineFound, sheets.size());
        state.counters["css_precision_pct"] = percent(agreed, engineMessages);

        // Scripts.
        const std::vector<Seeded> scripts = seededFaults("js");
        NodeVerdicts verdicts;
        size_t mineFound = 0, nodeFound = 0;
        bool node = true;
        for (const Seeded &s : scripts) {
            mineFound += hit(engine.check(s.path), s);
            bool available = false;
            const int l = verdicts.line(s.path, available);
            node = node && available;
            nodeFound += l >= s.first && l <= s.last;
        }
        // Classic scripts, CommonJS and modules: node reads each as its
        // extension and nearest package.json say.
        const QStringList realScripts = filesUnder(accuracyDir() + "/node_modules", {"*.js", "*.mjs", "*.cjs"},
                                                   {".min.js", "/vnu-jar/", "/test/", "/src/"});
        const QStringList cleanScripts = filesUnder(sourceDir() + "/tests/validator/fixtures/seeded/clean", {"*.js"});
        size_t scriptErrors = 0, nodeRejected = 0, checked = 0;
        QStringList falseErrors;
        Speed scriptSpeed;
        for (const QString &f : realScripts + cleanScripts) {
            bool available = false;
            if (verdicts.line(f, available) != 0) {
                ++nodeRejected; // not a script node takes as it stands: left out
                continue;
            }
            const LineSet errors = scriptSpeed.time(f, [&] { return engine.check(f); });
            for (int l : errors)
                falseErrors << QString("%1:%2").arg(QString(f).remove(accuracyDir() + "/node_modules/")).arg(l);
            scriptErrors += errors.size();
            ++checked;
        }
        std::printf("Scripts: %zu seeded faults, %zu real and clean scripts node accepts (%zu it rejects, left out)\n",
                    scripts.size(), checked, nodeRejected);
        std::printf("  engine:          recall %5.1f%%  false errors on accepted scripts %zu\n",
                    percent(mineFound, scripts.size()), scriptErrors);
        scriptSpeed.print("scripts node accepts");
        for (qsizetype i = 0; i < falseErrors.size() && i < 20; ++i)
            std::printf("    false error: %s\n", qPrintable(falseErrors[i]));
        if (node)
            std::printf("  node --check:    recall %5.1f%%\n", percent(nodeFound, scripts.size()));
        else
            std::printf("  node --check:    not available\n");
        state.counters["js_recall_pct"] = percent(mineFound, scripts.size());
        state.counters["js_false_errors"] = double(scriptErrors);
        state.counters["js_s_per_MB"] = scriptSpeed.perMegabyte();
    }
}

BENCHMARK(BM_CssAndScriptAccuracy)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
