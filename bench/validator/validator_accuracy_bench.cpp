// How far the engine's HTML messages agree with the Nu Html Checker, at line
// level, on two sets of pages:
//
// - real pages (every *.html and *.htm file of at most 400 KB), from several
//   sources made by different tools: the HTML documentation of the Debian
//   packages installed here (/usr/share/doc), the manuals of two Debian
//   documentation packages (sqlite3-doc, git-doc), and the documentation,
//   examples and test pages of npm packages (npm's own manual, uikit,
//   jsoneditor, mathjax, dojo); scripts/bench.sh installs them. Each page is
//   fed to the engine line by line as the editor sends it (UTF-8 when the
//   bytes are UTF-8, else windows-1252 with code page 1252, as the editor's
//   loader reads them);
// - seeded pages: the corpora of tests/validator/fixtures/html_seeded (the
//   faults the engine's first rules were written for) and html_breadth (ARIA,
//   typed attribute values, content models), one fault per page at a
//   recorded line.
//
// Figures printed at the end, over all real pages and for each source:
// - recall: of the checker's errors, the share on whose lines (from the first
//   to the last line it gives) the engine reports something, and the share
//   where that something is an error; the same share of errors found as an
//   error taken per page and kind (the checker's message with its quoted
//   names and numbers left out) and averaged over those groups, and taken
//   per page and averaged over the pages;
// - for each kind of the checker's errors, how many there are, on how many
//   pages, and the share found; for each page where some were missed, its
//   share;
// - precision: of the engine's errors, the share on a line where the checker
//   reports an error, and the share where it reports anything;
// - seeded pages: the share of faults the engine reports as an error on the
//   fault's line (as a warning, for the faults the checker only warns
//   about), and the checker's share on the same pages, for each corpus and
//   each family of faults;
// - speed: the engine's seconds per megabyte over each source's pages, as time
//   passes and as processor time: the job as the editor runs it, from handing
//   the page's lines to the engine to reading its last message (the page is
//   read from its file and decoded before the clock starts, as the editor
//   holds it already).
//
// Where the checker gives up on a page ("Cannot recover after last error"),
// the engine's errors on later lines are left out of the precision: the
// checker did not look there.
//
// The checker runs once over all pages (java -jar vnu.jar --format json);
// its jar is named by VNU_JAR, else looked up where scripts/bench.sh installs
// it. Its answer is kept beside the build and reused while no page changed.
// VANDREL_ENGINE_DIR runs the engine of another build's program folder.
// --details FILE writes every page's unmatched lines for a closer look.
#include "validator/ZntValidatorApi.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Page {
    fs::path file;
    bool seeded = false;
    int faultLine = 0;   // seeded pages: the line of the fault
    std::string kind;    // seeded pages: the fault's kind
    int faultType = 1;   // seeded pages: 1 an error, 2 a warning (where the checker only warns)
    std::string group;   // real pages: their source; seeded pages: corpus and family
};

struct Finding {
    int type = 0; // engine: 1 error ... 4; checker: 1 error, 2 other
    int firstLine = 0, lastLine = 0;
    std::string text;
};

fs::path accuracyModules()
{
    return fs::path(VANDREL_SOURCE_DIR) / "build-bench/accuracy/node_modules";
}

// Where the real pages come from: a name and a folder, read recursively.
struct PageSource {
    std::string name;
    fs::path root;
};

std::vector<PageSource> pageSources()
{
    const fs::path npm = accuracyModules();
    return {
        {"Debian package documentation", "/usr/share/doc"},
        {"Debian sqlite3-doc", "/usr/share/doc/sqlite3"},
        {"Debian git-doc", "/usr/share/doc/git-doc"},
        {"npm: npm's manual", npm / "npm/docs"},
        {"npm: uikit", npm / "uikit"},
        {"npm: jsoneditor", npm / "jsoneditor"},
        {"npm: mathjax", npm / "mathjax"},
        {"npm: dojo", npm / "dojo"},
    };
}

// The pages of one source, leaving out the folders of the other sources.
void gatherSource(const PageSource &source, const std::vector<PageSource> &all, std::vector<Page> &pages)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(source.root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const fs::path &p = it->path();
        if (it->is_directory(ec)) {
            if (std::any_of(all.begin(), all.end(), [&](const PageSource &o) { return o.root == p; }))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if ((ext == ".html" || ext == ".htm") && it->is_regular_file(ec) && !it->is_symlink(ec) &&
            it->file_size(ec) <= 400 * 1024)
            pages.push_back(Page{p, false, 0, {}, 1, source.name});
    }
}

// A corpus of seeded faults: faults.tsv names each page, the fault's kind,
// line, character, type and (in a sixth column) its family.
void gatherSeeded(const std::string &corpus, std::vector<Page> &pages)
{
    const fs::path folder = fs::path(VANDREL_SOURCE_DIR) / "tests/validator/fixtures" / corpus;
    std::ifstream table(folder / "faults.tsv");
    std::string row;
    while (std::getline(table, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::istringstream fields(row);
        std::string file, kind, line, character, type, family;
        std::getline(fields, file, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, line, '\t');
        std::getline(fields, character, '\t');
        std::getline(fields, type, '\t');
        std::getline(fields, family, '\t');
        pages.push_back(Page{folder / file, true, std::atoi(line.c_str()), kind, type == "2" ? 2 : 1,
                             corpus + (family.empty() ? std::string() : ": " + family)});
    }
}

std::vector<Page> gatherPages()
{
    std::vector<Page> pages;
    const std::vector<PageSource> sources = pageSources();
    for (const PageSource &source : sources) {
        const size_t before = pages.size();
        gatherSource(source, sources, pages);
        if (pages.size() == before)
            std::fprintf(stderr, "No pages from %s (%s): run scripts/bench.sh to install them.\n",
                         source.name.c_str(), source.root.c_str());
        std::sort(pages.begin() + std::ptrdiff_t(before), pages.end(),
                  [](const Page &a, const Page &b) { return a.file < b.file; });
    }
    gatherSeeded("html_seeded", pages);
    gatherSeeded("html_breadth", pages);
    return pages;
}

std::string readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The editor's reading of a file: UTF-8 (a byte-order mark dropped) when the
// bytes are valid UTF-8, else windows-1252.
std::u16string decodeLikeTheEditor(const std::string &bytes, int &codePage)
{
    std::string_view body = bytes;
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(body.data(), qsizetype(body.size())));
    codePage = 65001;
    if (utf8.hasError()) {
        static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                          0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        std::u16string out;
        out.reserve(bytes.size());
        for (unsigned char c : bytes)
            out.push_back(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c));
        codePage = 1252;
        return out;
    }
    return text.toStdU16String();
}

// Lines as the editor has them: CR LF, LF and CR each end one.
std::vector<std::u16string> editorLines(const std::u16string &text)
{
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

std::string utf8Of(const char16_t *text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

class Engine {
public:
    Engine()
    {
        // VANDREL_ENGINE_DIR names another build's program folder, to compare.
        const char *dir = std::getenv("VANDREL_ENGINE_DIR");
        const std::string library = std::string(dir ? dir : VANDREL_PROGRAM_DIR) + "/" + ZNT_ENGINE_FILE_NAME;
        module_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module_)
            return;
#define ZNT_BIND(name) name = reinterpret_cast<Pfn##name>(dlsym(module_, #name));
        ZNT_ENGINE_ENTRY_POINTS(ZNT_BIND)
#undef ZNT_BIND
        config_ = ZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
        ZNTSetStringW(config_, ENGINE_CFG_STR_CLIENT_NAME, u"ZNTEditor");
        ZNTReadFromRegistry(config_, 0);
        ZNTHTMLConfiguration(nullptr, config_, 1);
    }
    bool loaded() const { return module_ != nullptr; }

    // A page's text as the editor holds it.
    struct Text {
        std::vector<std::u16string> lines;
        int codePage = 0;
    };
    static Text read(const Page &page)
    {
        Text text;
        text.lines = editorLines(decodeLikeTheEditor(readAll(page.file), text.codePage));
        return text;
    }

    std::vector<Finding> validate(const Page &page) { return validate(page, read(page)); }
    std::vector<Finding> validate(const Page &page, const Text &text)
    {
        const int32_t job = ZNTGetNewHandle(ENGINE_HANDLE_JOB);
        ZNTSetInteger(job, ENGINE_JOB_INT_CODE_PAGE, text.codePage);
        ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, ENGINE_JOB_VALIDATE);
        ZNTSetInteger(job, ENGINE_JOB_INT_TEXT_RESET, 0);
        for (const auto &line : text.lines)
            ZNTSetStringW(job, ENGINE_JOB_STR_TEXT_LINE, line.c_str());
        ZNTSetFlag(job, 2000, 0x2000 | 0x4000 | 0x8000, 1);
        ZNTSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, page.file.u16string().c_str());
        std::vector<Finding> found;
        const int32_t result = ZNTRunJob(nullptr, config_, job, 0);
        if (result >= 0) {
            const int32_t count = ZNTGetIntegerEZ(result, ENGINE_RESULT_INT_MESSAGES);
            for (int32_t i = 1; i <= count; ++i) {
                const int line = ZNTGetInteger2EZ(result, ENGINE_MSG_INT_LINE, i);
                found.push_back(Finding{ZNTGetInteger2EZ(result, ENGINE_MSG_INT_TYPE, i), line, line,
                                        utf8Of(ZNTGetString2W(result, ENGINE_MSG_STR_TEXT, i))});
            }
            ZNTFreeHandle(result, 0);
        }
        ZNTFreeHandle(job, 0);
        return found;
    }

private:
#define ZNT_DECLARE(name) Pfn##name name = nullptr;
    ZNT_ENGINE_ENTRY_POINTS(ZNT_DECLARE)
#undef ZNT_DECLARE
    void *module_ = nullptr;
    int32_t config_ = -1;
};

fs::path vnuJar()
{
    if (const char *jar = std::getenv("VNU_JAR"))
        return jar;
    return accuracyModules() / "vnu-jar/build/dist/vnu.jar";
}

// The checker's findings per page, from its cache when no page changed.
std::map<fs::path, std::vector<Finding>> runChecker(const std::vector<Page> &pages, std::string &error)
{
    QCryptographicHash key(QCryptographicHash::Sha256);
    QStringList args{"-jar", QString::fromStdString(vnuJar().string()), "--format", "json", "--exit-zero-always"};
    for (const Page &p : pages) {
        args << QString::fromStdString(p.file.string());
        key.addData(QByteArray::fromStdString(p.file.string() + '\n' + readAll(p.file)));
    }
    const fs::path cache = fs::temp_directory_path() / "vandrel-bench-vnu.json";
    const QByteArray digest = key.result().toHex();
    QByteArray json;
    QFile cached(QString::fromStdString(cache.string()));
    if (cached.open(QIODevice::ReadOnly)) {
        const QByteArray stored = cached.readLine().trimmed();
        if (stored == digest)
            json = cached.readAll();
        cached.close();
    }
    if (json.isEmpty()) {
        if (!fs::exists(vnuJar())) {
            error = "the Nu Html Checker is missing (" + vnuJar().string() + "): run scripts/bench.sh";
            return {};
        }
        QProcess java;
        java.start("java", args);
        if (!java.waitForFinished(30 * 60 * 1000) || java.exitStatus() != QProcess::NormalExit) {
            error = "the Nu Html Checker did not finish";
            return {};
        }
        json = java.readAllStandardError(); // its JSON report goes to the error stream
        if (cached.open(QIODevice::WriteOnly)) {
            cached.write(digest + "\n" + json);
            cached.close();
        }
    }
    std::map<fs::path, std::vector<Finding>> found;
    const QJsonArray messages = QJsonDocument::fromJson(json).object().value("messages").toArray();
    for (const QJsonValue &v : messages) {
        const QJsonObject m = v.toObject();
        const QString url = m.value("url").toString();
        if (!url.startsWith("file:"))
            continue;
        const int last = m.value("lastLine").toInt();
        const int first = m.contains("firstLine") ? m.value("firstLine").toInt() : last;
        const bool isError = m.value("type").toString() == "error";
        found[fs::path(url.mid(5).toStdString())].push_back(
            Finding{isError ? 1 : 2, first, last, m.value("message").toString().toStdString()});
    }
    return found;
}

bool covers(const Finding &checker, int line)
{
    return line >= checker.firstLine && line <= checker.lastLine;
}

// Counts over a set of real pages.
struct Tally {
    long pages = 0, checkerErrors = 0, recalledAny = 0, recalledError = 0;
    long engineErrors = 0, preciseStrict = 0, preciseLoose = 0;
    long engineErrorsAll = 0, preciseAll = 0; // without leaving out what follows the checker's giving up
    double pageShares = 0, groupShares = 0;   // shares found, summed over the pages and page-kind groups
    long pagesWithErrors = 0, groups = 0;
    double bytes = 0, seconds = 0, cpuSeconds = 0;
};

// Counts over seeded pages.
struct SeededTally {
    long seeded = 0, engine = 0, checker = 0;
};

std::vector<Page> thePages;
std::map<fs::path, std::vector<Finding>> engineFindings;
std::map<fs::path, double> engineSeconds, engineCpuSeconds;

// The processor time of all the process's threads (the engine checks a large
// page on two), which a busy machine disturbs less than the time that passes.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_EngineOverAllPages(benchmark::State &state)
{
    Engine engine;
    if (!engine.loaded()) {
        state.SkipWithError("the engine library could not be loaded");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const Page &p : thePages) {
            const Engine::Text text = Engine::read(p);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = processCpuSeconds();
            engineFindings[p.file] = engine.validate(p, text);
            engineSeconds[p.file] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            engineCpuSeconds[p.file] = processCpuSeconds() - cpuStart;
            bytes += size_t(fs::file_size(p.file));
        }
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_EngineOverAllPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// One tag with 50,000 attributes (libtidy alone compares every attribute with
// every other one). Its argument is the kind: 0 data-* attributes, 1 aria-*
// attributes WAI-ARIA does not know, on an element with a role (each one an
// error), 2 the same xml:lang again and again.
void BM_FiftyThousandAttributes(benchmark::State &state)
{
    static const char *const kinds[] = {" data-a%d=\"v\"", " aria-a%d=\"true\"", " xml:lang=\"en\""};
    Engine engine;
    const fs::path file = fs::temp_directory_path() / "vandrel-bench-attributes.html";
    {
        std::ofstream out(file, std::ios::binary);
        out << "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n<p role=\"note\"";
        char attribute[64];
        for (int i = 0; i < 50000; ++i) {
            std::snprintf(attribute, sizeof attribute, kinds[state.range(0)], i);
            out << attribute;
        }
        out << ">x</p>\n</body></html>\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.validate(Page{file, false, 0, {}, 1, {}}));
    fs::remove(file);
}
BENCHMARK(BM_FiftyThousandAttributes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// A megabyte of table rows whose cells span 1,000 columns and 1,000 rows:
// each row's cell has to find its place beside a thousand spanning ones.
void BM_MegabyteOfSpanningCells(benchmark::State &state)
{
    Engine engine;
    const fs::path file = fs::temp_directory_path() / "vandrel-bench-spans.html";
    {
        std::ofstream out(file, std::ios::binary);
        out << "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n<table>\n";
        for (size_t written = 0; written < size_t(1024) * 1024; written += 36)
            out << "<tr><td colspan=1000 rowspan=1000>x\n";
        out << "</table>\n</body></html>\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.validate(Page{file, false, 0, {}, 1, {}}));
    fs::remove(file);
}
BENCHMARK(BM_MegabyteOfSpanningCells)->Unit(benchmark::kMillisecond)->Iterations(3);

// A megabyte of markup under elements left open just short of the nesting
// limit: tidy's time grows with the depth of what is open, so this is the
// slowest kind of page the engine still checks. Its argument is the kind of
// markup repeated: 0 links, 1 table cells, 2 stray end tags.
void BM_MegabyteNestedAtTheLimit(benchmark::State &state)
{
    static const char *const kinds[] = {"<a href=x>x</a>\n", "<td>x\n", "</span></em>\n"};
    const char *repeated = kinds[state.range(0)];
    Engine engine;
    const fs::path file = fs::temp_directory_path() / "vandrel-bench-nested.html";
    {
        std::ofstream out(file, std::ios::binary);
        out << "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n";
        for (int i = 0; i < 990; ++i)
            out << "<div>";
        out << "\n";
        for (size_t written = 0; written < size_t(1024) * 1024; written += std::strlen(repeated))
            out << repeated;
        out << "</body></html>\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.validate(Page{file, false, 0, {}, 1, {}}));
    fs::remove(file);
}
BENCHMARK(BM_MegabyteNestedAtTheLimit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

double share(long part, long whole)
{
    return whole == 0 ? 0.0 : 100.0 * double(part) / double(whole);
}

// The kind of a checker's message: its text with what it quotes, what it
// adds in parentheses at the end and its numbers left out.
std::string kindOf(const std::string &message)
{
    std::string kind;
    bool quoted = false;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message.compare(i, 3, "\u201C") == 0) { // opening quote
            quoted = true;
            kind += "\u201CX";
            i += 2;
        } else if (message.compare(i, 3, "\u201D") == 0) {
            quoted = false;
            kind += "\u201D";
            i += 2;
        } else if (!quoted) {
            const char c = message[i];
            if (c >= '0' && c <= '9') {
                if (kind.empty() || kind.back() != 'N')
                    kind += 'N';
            } else {
                kind += c;
            }
        }
    }
    const size_t suppressing = kind.find(" (Suppressing further errors");
    if (suppressing != std::string::npos)
        kind.erase(suppressing);
    return kind;
}

// Each kind of the checker's errors: how many, on how many pages, how many found.
struct KindTally {
    long errors = 0, found = 0;
    std::set<fs::path> pages;
};

// Tallies one real page into its source's tally and the overall one, and its
// checker errors into the kinds.
void tallyPage(const Page &page, const std::vector<Finding> &nu, const std::vector<Finding> &ours,
               std::vector<Tally *> tallies, std::map<std::string, KindTally> &kinds,
               std::vector<std::pair<double, std::string>> &pagesMissing, std::ofstream &out)
{
    long errors = 0, found = 0;
    std::map<std::string, std::pair<long, long>> groups; // kind: errors, found
    for (const Finding &f : nu) {
        if (f.type != 1)
            continue;
        const bool any = std::any_of(ours.begin(), ours.end(),
                                     [&](const Finding &e) { return e.firstLine > 0 && covers(f, e.firstLine); });
        const bool asError =
            std::any_of(ours.begin(), ours.end(), [&](const Finding &e) { return e.type == 1 && covers(f, e.firstLine); });
        for (Tally *t : tallies) {
            ++t->checkerErrors;
            t->recalledAny += any;
            t->recalledError += asError;
        }
        ++errors;
        found += asError;
        const std::string kind = kindOf(f.text);
        auto &group = groups[kind];
        ++group.first;
        group.second += asError;
        KindTally &k = kinds[kind];
        ++k.errors;
        k.found += asError;
        k.pages.insert(page.file);
        if (out.is_open() && !asError)
            out << "missed " << page.file.string() << ":" << f.lastLine << " " << f.text << "\n";
    }
    for (Tally *t : tallies) {
        ++t->pages;
        t->bytes += double(fs::file_size(page.file));
        t->seconds += engineSeconds[page.file];
        t->cpuSeconds += engineCpuSeconds[page.file];
        if (errors > 0) {
            ++t->pagesWithErrors;
            t->pageShares += double(found) / double(errors);
        }
        for (const auto &[kind, group] : groups) {
            ++t->groups;
            t->groupShares += double(group.second) / double(group.first);
        }
    }
    if (found < errors)
        pagesMissing.emplace_back(share(found, errors),
                                  page.file.string() + " (" + std::to_string(found) + " of " + std::to_string(errors) + ")");
    int gaveUpAt = INT32_MAX;
    for (const Finding &f : nu)
        if (f.text.starts_with("Cannot recover after last error"))
            gaveUpAt = std::min(gaveUpAt, f.lastLine);
    for (const Finding &e : ours) {
        if (e.type != 1)
            continue;
        const bool strict =
            std::any_of(nu.begin(), nu.end(), [&](const Finding &f) { return f.type == 1 && covers(f, e.firstLine); });
        const bool loose = std::any_of(nu.begin(), nu.end(), [&](const Finding &f) { return covers(f, e.firstLine); });
        for (Tally *t : tallies) {
            ++t->engineErrorsAll;
            t->preciseAll += strict;
            if (e.firstLine > gaveUpAt)
                continue;
            ++t->engineErrors;
            t->preciseStrict += strict;
            t->preciseLoose += loose;
        }
        if (out.is_open() && !strict && e.firstLine <= gaveUpAt)
            out << "extra " << page.file.string() << ":" << e.firstLine << " " << e.text << "\n";
    }
}

void printTally(const char *name, const Tally &t)
{
    std::printf("%s: %ld pages (%.1f MB), checker errors %ld, engine errors %ld\n", name, t.pages, t.bytes / 1e6,
                t.checkerErrors, t.engineErrors);
    std::printf("  recall: something on the line %.1f%%, an error on the line %.1f%%; per page and kind %.1f%% (%ld "
                "groups), mean per page %.1f%% (%ld pages with checker errors)\n",
                share(t.recalledAny, t.checkerErrors), share(t.recalledError, t.checkerErrors),
                t.groups ? 100.0 * t.groupShares / double(t.groups) : 100.0, t.groups,
                t.pagesWithErrors ? 100.0 * t.pageShares / double(t.pagesWithErrors) : 100.0, t.pagesWithErrors);
    std::printf("  precision: the checker reports an error on the line %.1f%%, anything %.1f%%; over all the "
                "engine's errors, also past where the checker gave up: %.1f%% of %ld\n",
                share(t.preciseStrict, t.engineErrors), share(t.preciseLoose, t.engineErrors),
                share(t.preciseAll, t.engineErrorsAll), t.engineErrorsAll);
    std::printf("  engine: %.3f s per MB (processor time %.3f s per MB)\n",
                t.bytes > 0 ? t.seconds / (t.bytes / 1e6) : 0.0, t.bytes > 0 ? t.cpuSeconds / (t.bytes / 1e6) : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    std::string details;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--details") == 0) {
            details = argv[i + 1];
            std::move(argv + i + 2, argv + argc, argv + i);
            argc -= 2;
            break;
        }
    thePages = gatherPages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string error;
    const auto checker = runChecker(thePages, error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ofstream out;
    if (!details.empty())
        out.open(details);
    Tally total;
    std::map<std::string, Tally> bySource;
    std::map<std::string, KindTally> kinds;
    std::vector<std::pair<double, std::string>> pagesMissing;
    std::map<std::string, SeededTally> seeded; // by corpus, and by corpus and family
    for (const Page &page : thePages) {
        const auto it = checker.find(page.file);
        const std::vector<Finding> none;
        const std::vector<Finding> &nu = it == checker.end() ? none : it->second;
        const std::vector<Finding> &ours = engineFindings[page.file];
        if (!page.seeded) {
            tallyPage(page, nu, ours, {&total, &bySource[page.group]}, kinds, pagesMissing, out);
            continue;
        }
        // An error where the fault is one; a warning where the checker only
        // warns.
        const bool engineHit = std::any_of(ours.begin(), ours.end(), [&](const Finding &f) {
            return f.type == page.faultType && f.firstLine == page.faultLine;
        });
        const bool checkerHit = std::any_of(nu.begin(), nu.end(), [&](const Finding &f) {
            return f.type == page.faultType && covers(f, page.faultLine);
        });
        // Counted for the corpus, and for its family where it has one.
        const std::string corpus = page.group.substr(0, page.group.find(':'));
        for (const std::string &key : {corpus, page.group}) {
            SeededTally &t = seeded[key];
            ++t.seeded;
            t.engine += engineHit;
            t.checker += checkerHit;
            if (page.group == corpus)
                break;
        }
        if (out.is_open() && !engineHit)
            out << "seeded miss " << page.file.filename().string() << " (" << page.kind << ") line "
                << page.faultLine << "\n";
        if (out.is_open() && !checkerHit)
            out << "seeded, the checker misses " << page.file.filename().string() << " (" << page.kind << ") line "
                << page.faultLine << "\n";
    }
    std::printf("\nReal pages, for each source:\n");
    for (const auto &[name, t] : bySource)
        printTally(name.c_str(), t);
    std::printf("\n");
    printTally("All real pages", total);
    std::printf("\nThe checker's errors by kind (errors, pages, found as an error on the line), most missed first:\n");
    std::vector<std::pair<std::string, const KindTally *>> sorted;
    for (const auto &[kind, k] : kinds)
        sorted.emplace_back(kind, &k);
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        const long missedA = a.second->errors - a.second->found, missedB = b.second->errors - b.second->found;
        return missedA != missedB ? missedA > missedB : a.second->errors > b.second->errors;
    });
    for (const auto &[kind, k] : sorted)
        std::printf("  %6ld %5zu %6.1f%%  %s\n", k->errors, k->pages.size(), share(k->found, k->errors),
                    kind.substr(0, 160).c_str());
    std::printf("\nPages where some of the checker's errors were missed (share found):\n");
    std::sort(pagesMissing.begin(), pagesMissing.end());
    for (const auto &[percent, page] : pagesMissing)
        std::printf("  %5.1f%%  %s\n", percent, page.c_str());
    std::printf("  (every error found on the other %ld pages with checker errors)\n",
                total.pagesWithErrors - long(pagesMissing.size()));
    std::printf("\nSeeded pages, reported at the fault's line as an error (a warning where the checker only warns):\n");
    for (const auto &[name, t] : seeded)
        std::printf("  %-40s %4ld pages: engine %5.1f%%, checker %5.1f%%\n", name.c_str(), t.seeded,
                    share(t.engine, t.seeded), share(t.checker, t.seeded));
    return 0;
}
