// Validating a 13 MB HTML page through the engine's entry points, beside the
// tidy command line ("tidy -q -e") on the same file in the same run; and,
// in this process, the engine beside libtidy running its parse and
// diagnostics with the engine's options, on the 13 MB page and on a 50 KB
// one (the ratios of the median times are printed at the end).
//
// How the two are compared: each run is a child process of its own, started
// fresh (posix_spawn of an executable), and its figures are its own alone:
// wall time from start to exit, and peak memory as the kernel counts it for
// that child (ru_maxrss of wait4 on it: the largest resident set, shared
// libraries included, on both sides). The engine's child is this program
// run with --engine-once: it loads the engine by absolute path and does what
// the program does for one validation, from making the configuration
// (client name, stored settings from an empty store of its own, the HTML
// configuration) to reading every message. The document goes in line by
// line as the editor sends it, so the child never holds the whole file.
// The two run in turn (engine first, then tidy first, and so on), so a
// machine that gets busier or quieter during the run treats both alike; the
// best times, the best CPU times (user + system, less moved by other load)
// and the largest peaks of five runs of each are compared, and the ratios
// are printed at the end.
#include "validator/ZntValidatorApi.h"

#include <benchmark/benchmark.h>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::filesystem::path pageFile()
{
    return std::filesystem::temp_directory_path() / "vandrel-bench-13mb.html";
}

// A long page of ordinary sections; every tenth has an image without alt
// text and with an unquoted source, so there is something to report.
void writePage(const std::filesystem::path &file)
{
    std::ofstream out(file, std::ios::binary);
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Large page</title>\n"
           "</head>\n<body>\n";
    size_t written = 0;
    for (int i = 1; written < 13u * 1024 * 1024; ++i) {
        std::ostringstream block;
        block << "<div class=\"section\" id=\"s" << i << "\">\n  <h2>Section " << i << "</h2>\n"
              << "  <p>Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit, sed do <a href=\"page" << i
              << ".html\">eiusmod</a> tempor.</p>\n  <ul>\n    <li>First item " << i
              << "</li>\n    <li>Second <em>item</em></li>\n  </ul>\n  <table>\n    <tr><td>" << i
              << "</td><td>caf\xC3\xA9 \xC3\xBC" "ber</td></tr>\n  </table>\n";
        if (i % 10 == 0)
            block << "  <img src=pic" << i << ".png>\n";
        block << "</div>\n";
        written += block.str().size();
        out << block.str();
    }
    out << "</body>\n</html>\n";
}

std::u16string fromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 3 < s.size()) {
            cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0xFu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += n;
    }
    return out;
}

// Child: one validation as the program runs it, line by line.
int engineOnce(const char *file)
{
    const std::string library = std::string(VANDREL_PROGRAM_DIR) + "/" + ZNT_ENGINE_FILE_NAME;
    void *module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return 2;
#define ZNT_BIND(name) [[maybe_unused]] auto name = reinterpret_cast<Pfn##name>(dlsym(module, #name));
    ZNT_ENGINE_ENTRY_POINTS(ZNT_BIND)
#undef ZNT_BIND
    std::ifstream in(file, std::ios::binary);
    const int32_t config = ZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
    ZNTSetStringW(config, ENGINE_CFG_STR_CLIENT_NAME, u"ZNTEditor");
    ZNTReadFromRegistry(config, 0);
    ZNTHTMLConfiguration(nullptr, config, 1);
    const int32_t job = ZNTGetNewHandle(ENGINE_HANDLE_JOB);
    ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, ENGINE_JOB_VALIDATE);
    ZNTSetInteger(job, ENGINE_JOB_INT_TEXT_RESET, 0);
    std::string line;
    while (std::getline(in, line))
        ZNTSetStringW(job, ENGINE_JOB_STR_TEXT_LINE, fromUtf8(line).c_str());
    ZNTSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, u"/bench/page.html");
    const int32_t result = ZNTRunJob(nullptr, config, job, 0);
    if (result < 0)
        return 3;
    const int32_t count = ZNTGetIntegerEZ(result, ENGINE_RESULT_INT_MESSAGES);
    size_t characters = 0;
    for (int32_t i = 1; i <= count; ++i) {
        characters += size_t(ZNTGetInteger2EZ(result, ENGINE_MSG_INT_LINE, i));
        if (const ZNTChar *text = ZNTGetString2W(result, ENGINE_MSG_STR_TEXT, i))
            characters += std::char_traits<char16_t>::length(text);
    }
    ZNTFreeHandle(result, 0);
    ZNTFreeHandle(job, 0);
    ZNTFreeHandle(config, 0);
    std::printf("%d messages\n", count);
    return characters > 0 ? 0 : 4;
}

struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKilobytes = 0;
    int status = -1;
};

ChildRun runChild(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string selfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

ChildRun bestEngine, bestTidy;

void keep(ChildRun &best, const ChildRun &run)
{
    if (best.seconds == 0 || run.seconds < best.seconds)
        best.seconds = run.seconds;
    if (best.cpuSeconds == 0 || run.cpuSeconds < best.cpuSeconds)
        best.cpuSeconds = run.cpuSeconds;
    best.peakKilobytes = std::max(best.peakKilobytes, run.peakKilobytes);
}

void BM_EngineBesideTidy(benchmark::State &state)
{
    // The engine's stored settings come from an empty store of the run's own.
    const auto store = std::filesystem::temp_directory_path() / "vandrel-bench-registry";
    std::filesystem::create_directories(store);
    ::setenv("VANDREL_REGISTRY_DIR", store.c_str(), 1);
    bool engineFirst = true;
    for (auto _ : state) {
        ChildRun engine, tidy;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == engineFirst)
                engine = runChild({selfPath(), "--engine-once", pageFile().string()});
            else
                tidy = runChild({"tidy", "-q", "-e", pageFile().string()});
        }
        engineFirst = !engineFirst;
        if (engine.status != 0)
            state.SkipWithError("the engine run failed");
        if (tidy.status < 0 || tidy.status > 2)
            state.SkipWithError("tidy did not run");
        state.SetIterationTime(engine.seconds);
        keep(bestEngine, engine);
        keep(bestTidy, tidy);
        state.counters["engine_peak_MB"] = double(engine.peakKilobytes) / 1024;
        state.counters["tidy_peak_MB"] = double(tidy.peakKilobytes) / 1024;
        state.counters["tidy_ms"] = tidy.seconds * 1000;
    }
    ::unsetenv("VANDREL_REGISTRY_DIR");
    std::filesystem::remove_all(store);
}
BENCHMARK(BM_EngineBesideTidy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// In this process: the engine loaded once and configured as the program
// configures it, each run one job sent line by line as the program sends it;
// libtidy running its parse and diagnostics with the options the engine gives
// it, on the same bytes. The two run turn about (the order swapped every
// round) so that load from elsewhere on the machine falls on both alike, and
// the medians of the rounds are compared: wall time, and CPU time of the
// whole process (the engine runs tidy on a thread of its own).
struct InProcessPage {
    const char *name;
    int rounds;
    std::vector<std::u16string> lines;
    std::string bytes;
    std::vector<double> engineWall, engineCpu, engineFaults, tidyWall, tidyCpu, tidyFaults;
};
InProcessPage inProcess[2] = {{"13 MB", 9, {}, {}, {}, {}, {}, {}, {}, {}},
                              {"50 KB", 61, {}, {}, {}, {}, {}, {}, {}, {}}};

void loadInProcess()
{
    std::ifstream in(pageFile(), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t cut = whole.find("</div>\n", 50 * 1024);
    const std::string small = whole.substr(0, cut + 7) + "</body>\n</html>\n";
    for (int i = 0; i < 2; ++i) {
        InProcessPage &p = inProcess[i];
        p.bytes = i == 0 ? whole : small;
        std::istringstream lines(p.bytes);
        std::string line;
        while (std::getline(lines, line))
            p.lines.push_back(fromUtf8(line));
    }
}

// CPU time of the whole process so far, and its page faults (a page touched
// for the first time costs the kernel's work, not always counted as CPU time).
void processUsage(double &cpuSeconds, double &pageFaults)
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    pageFaults = double(usage.ru_minflt + usage.ru_majflt);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Engine {
    void *module = nullptr;
#define ZNT_MEMBER(name) Pfn##name name = nullptr;
    ZNT_ENGINE_ENTRY_POINTS(ZNT_MEMBER)
#undef ZNT_MEMBER
    int32_t config = -1;

    bool load()
    {
        const std::string library = std::string(VANDREL_PROGRAM_DIR) + "/" + ZNT_ENGINE_FILE_NAME;
        module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return false;
#define ZNT_BIND(name) name = reinterpret_cast<Pfn##name>(dlsym(module, #name));
        ZNT_ENGINE_ENTRY_POINTS(ZNT_BIND)
#undef ZNT_BIND
        config = ZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
        ZNTSetStringW(config, ENGINE_CFG_STR_CLIENT_NAME, u"ZNTEditor");
        ZNTReadFromRegistry(config, 0);
        ZNTHTMLConfiguration(nullptr, config, 1);
        return true;
    }

    int32_t validate(const std::vector<std::u16string> &lines)
    {
        const int32_t job = ZNTGetNewHandle(ENGINE_HANDLE_JOB);
        ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, ENGINE_JOB_VALIDATE);
        ZNTSetInteger(job, ENGINE_JOB_INT_TEXT_RESET, 0);
        for (const auto &line : lines)
            ZNTSetStringW(job, ENGINE_JOB_STR_TEXT_LINE, line.c_str());
        ZNTSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, u"/bench/page.html");
        const int32_t result = ZNTRunJob(nullptr, config, job, 0);
        const int32_t count = ZNTGetIntegerEZ(result, ENGINE_RESULT_INT_MESSAGES);
        for (int32_t i = 1; i <= count; ++i)
            benchmark::DoNotOptimize(ZNTGetString2W(result, ENGINE_MSG_STR_TEXT, i));
        ZNTFreeHandle(result, 0);
        ZNTFreeHandle(job, 0);
        return count;
    }
};

Bool TIDY_CALL keepTidyMessage(TidyMessage message)
{
    auto *kept = static_cast<std::vector<std::string> *>(tidyGetAppData(tidyGetMessageDoc(message)));
    kept->emplace_back(tidyGetMessage(message));
    return no;
}

size_t libtidyDiagnostics(std::string &bytes)
{
    std::vector<std::string> messages;
    TidyDoc doc = tidyCreate();
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc, &errors);
    tidySetAppData(doc, &messages);
    tidySetMessageCallback(doc, keepTidyMessage);
    tidySetInCharEncoding(doc, "utf8");
    tidyOptSetInt(doc, TidyTabSize, 1);
    tidyOptSetInt(doc, TidyShowErrors, 1000000);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, yes);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetInt(doc, TidyUseCustomTags, TidyCustomBlocklevel);
    TidyBuffer input;
    tidyBufInit(&input);
    tidyBufAttach(&input, reinterpret_cast<byte *>(bytes.data()), uint(bytes.size()));
    if (tidyParseBuffer(doc, &input) >= 0)
        tidyRunDiagnostics(doc);
    tidyBufDetach(&input);
    tidyRelease(doc);
    tidyBufFree(&errors);
    return messages.size();
}

void BM_EngineBesideLibtidyInProcess(benchmark::State &state)
{
    InProcessPage &page = inProcess[state.range(0)];
    const auto store = std::filesystem::temp_directory_path() / "vandrel-bench-registry-inprocess";
    std::filesystem::create_directories(store);
    ::setenv("VANDREL_REGISTRY_DIR", store.c_str(), 1);
    Engine engine;
    if (!engine.load()) {
        state.SkipWithError("the engine library could not be loaded");
        return;
    }
    bool engineFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const auto wallStart = std::chrono::steady_clock::now();
            double cpuStart = 0, faultsStart = 0;
            processUsage(cpuStart, faultsStart);
            const bool engineTurn = (side == 0) == engineFirst;
            if (engineTurn)
                benchmark::DoNotOptimize(engine.validate(page.lines));
            else
                benchmark::DoNotOptimize(libtidyDiagnostics(page.bytes));
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            double cpu = 0, faults = 0;
            processUsage(cpu, faults);
            (engineTurn ? page.engineWall : page.tidyWall).push_back(wall);
            (engineTurn ? page.engineCpu : page.tidyCpu).push_back(cpu - cpuStart);
            (engineTurn ? page.engineFaults : page.tidyFaults).push_back(faults - faultsStart);
        }
        engineFirst = !engineFirst;
    }
    state.counters["engine_ms"] = median(page.engineWall) * 1000;
    state.counters["libtidy_ms"] = median(page.tidyWall) * 1000;
    state.counters["ratio"] = median(page.engineWall) / median(page.tidyWall);
    engine.ZNTFreeHandle(engine.config, 0);
    ::unsetenv("VANDREL_REGISTRY_DIR");
    std::filesystem::remove_all(store);
}
BENCHMARK(BM_EngineBesideLibtidyInProcess)
    ->Arg(0)
    ->Iterations(inProcess[0].rounds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBesideLibtidyInProcess)
    ->Arg(1)
    ->Iterations(inProcess[1].rounds)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--engine-once") == 0)
        return engineOnce(argv[2]);
    writePage(pageFile());
    loadInProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bestEngine.seconds > 0 && bestTidy.seconds > 0) {
        std::printf("13 MB page, best time: engine %.2f s, tidy %.2f s, ratio %.2f\n", bestEngine.seconds,
                    bestTidy.seconds, bestEngine.seconds / bestTidy.seconds);
        std::printf("best CPU time: engine %.2f s, tidy %.2f s, ratio %.2f\n", bestEngine.cpuSeconds,
                    bestTidy.cpuSeconds, bestEngine.cpuSeconds / bestTidy.cpuSeconds);
        std::printf("peak memory: engine %.1f MB, tidy %.1f MB, ratio %.2f\n", bestEngine.peakKilobytes / 1024.0,
                    bestTidy.peakKilobytes / 1024.0, double(bestEngine.peakKilobytes) / double(bestTidy.peakKilobytes));
    }
    for (const InProcessPage &p : inProcess)
        if (!p.engineWall.empty() && !p.tidyWall.empty())
            std::printf("in process, %s page, median of %zu rounds: wall engine %.1f ms, libtidy %.1f ms, "
                        "ratio %.2f; CPU engine %.1f ms, libtidy %.1f ms, ratio %.2f; page faults engine %.0f, "
                        "libtidy %.0f\n",
                        p.name, p.engineWall.size(), median(p.engineWall) * 1000, median(p.tidyWall) * 1000,
                        median(p.engineWall) / median(p.tidyWall), median(p.engineCpu) * 1000,
                        median(p.tidyCpu) * 1000, median(p.engineCpu) / median(p.tidyCpu), median(p.engineFaults),
                        median(p.tidyFaults));
    std::filesystem::remove(pageFile());
    return 0;
}
