// Validating a 13 MB HTML page through the engine's entry points, beside the
// tidy command line ("tidy -q -e") on the same file in the same run.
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

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--engine-once") == 0)
        return engineOnce(argv[2]);
    writePage(pageFile());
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
    std::filesystem::remove(pageFile());
    return 0;
}
