// The anchor of the parse benchmark (built against Qt 5, apart from the
// program): KSyntaxHighlighting's engine parsing a page line by line with
// its HTML definition, its formats and folding regions taken as they come
// (each run noted in a vector, as a tokenizer emits its tokens).
// Usage: ksh_parse_anchor FILE WARM_PASSES
// The definition is loaded first (not timed); then the first pass over the
// page and WARM_PASSES more, each from a fresh state; prints the processor
// time of the first pass and the median of the others, in milliseconds.
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/FoldingRegion>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Run {
    int offset;
    int length;
    quint16 format;
};

class Parser : public KSyntaxHighlighting::AbstractHighlighter {
public:
    // One pass over the lines from a fresh state; the runs noted per line.
    std::size_t pass(const QStringList &lines)
    {
        KSyntaxHighlighting::State state;
        std::size_t runs = 0;
        for (const QString &line : lines) {
            runs_.clear();
            state = highlightLine(line, state);
            runs += runs_.size();
        }
        return runs;
    }

protected:
    void applyFormat(int offset, int length, const KSyntaxHighlighting::Format &format) override
    {
        runs_.push_back({offset, length, format.id()});
    }
    void applyFolding(int offset, int length, KSyntaxHighlighting::FoldingRegion region) override
    {
        runs_.push_back({offset, length, static_cast<quint16>(region.id())});
    }

private:
    std::vector<Run> runs_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    KSyntaxHighlighting::Repository repository;
    const KSyntaxHighlighting::Definition html = repository.definitionForName(QStringLiteral("HTML"));
    // loaded with the definitions it includes (style sheets, scripts)
    if (!html.isValid() || html.includedDefinitions().isEmpty())
        return 4;
    Parser parser;
    parser.setDefinition(html);
    parser.setTheme(repository.defaultTheme());
    double t = threadMs();
    std::size_t runs = parser.pass(lines);
    const double first = threadMs() - t;
    std::vector<double> warm;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        t = threadMs();
        runs += parser.pass(lines);
        warm.push_back(threadMs() - t);
    }
    std::sort(warm.begin(), warm.end());
    std::printf("%.3f %.3f %zu\n", first, warm.empty() ? 0.0 : warm[warm.size() / 2], runs);
    return 0;
}
