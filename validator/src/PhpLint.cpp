// The document goes to php on its standard input from an anonymous
// in-memory file (nothing is written to disk, and php reading only part of
// it cannot stop the engine with a broken pipe); php's report comes back on
// a pipe, read until php ends or the time-out kills it.
#include "PhpLint.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zntengine {
namespace {

// The limit for the whole run, counted from the start of php and not from its last output.
constexpr int kTimeoutMs = 10000;
// Once this much is held, further output is read but dropped. The test comes before the append, so
// the last block may go slightly past it.
constexpr size_t kMaxReport = 256 * 1024;

// write may take only part of the bytes or be interrupted by a signal, so the loop goes on from
// what was taken. Empty input succeeds without a write.
bool writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// output holds standard output and standard error together, in the order they arrived. When
// started is false, the other fields say nothing.
struct Run {
    bool started = false;
    bool timedOut = false;
    std::string output;
};

Run runProgram(const std::string &program, const std::vector<std::string> &arguments, const std::string &input)
{
    Run run;
    const int in = ::memfd_create("php-input", MFD_CLOEXEC);
    if (in < 0)
        return run;
    int out[2];
    // The child shares the file offset of this descriptor, so without the lseek php would start at
    // the end and read nothing. If pipe2 is what fails, there are no pipe ends to close.
    if (!writeAll(in, input) || ::lseek(in, 0, SEEK_SET) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 stay open in php, while the close-on-exec originals vanish when it
    // starts.
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // This is php's whole environment: the C locale, and none of the engine's own variables.
    char lang[] = "LC_ALL=C";
    char *envp[] = {lang, nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp);
    // The engine's write end of the pipe must be closed too. As long as it stayed open, read would
    // never report the end of the output after php has ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return run;
    }
    run.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    char buffer[4096];
    while (true) {
        // The time left is worked out anew each round, so output that trickles in cannot stretch
        // the deadline. The steady clock ignores changes to the system's time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // When poll runs out of time, the next round finds nothing left and sets timedOut.
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Reading continues past the cap because php would block on a full pipe and then run into
        // the time-out.
        if (run.output.size() < kMaxReport)
            run.output.append(buffer, size_t(n));
    }
    ::close(out[0]);
    // The kill must precede waitpid, which would otherwise wait as long as php hangs. The child
    // has not been reaped yet, so its pid cannot belong to another process.
    if (run.timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

// "Parse error: syntax error, unexpected token "echo" in Standard input code on line 4"
bool parseReportLine(const std::string &line, std::string &message, int32_t &lineNumber)
{
    static const std::string where = " in Standard input code on line ";
    // The last match is taken, since the message may quote code that holds the same words.
    const size_t at = line.rfind(where);
    if (at == std::string::npos)
        return false;
    // The nearest "error: " before the place is used and its 7 characters skipped; the line above
    // gives: syntax error, unexpected token "echo". Lines without it, such as plain warnings, are
    // passed over.
    size_t start = line.rfind("error: ", at);
    if (start == std::string::npos)
        return false;
    start += 7;
    message = line.substr(start, at - start);
    lineNumber = std::atoi(line.c_str() + at + where.size());
    return true;
}

} // namespace

std::string findPhpProgram()
{
    const char *path = std::getenv("PATH");
    if (!path)
        return {};
    const std::string list = path;
    size_t start = 0;
    // With <= an empty last entry still gets its turn. The loop ends because start then becomes
    // size + 1.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue; // never a folder relative to wherever the program runs
        const std::string file = folder + "/php";
        struct stat info {};
        // A folder can pass the execute test as well, so the file must also be a regular one; stat
        // follows symbolic links to find out.
        if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

PhpLintStatus lintPhp(const std::string &program, const Source &source, bool shortTags, Result &result)
{
    if (program.empty())
        return PhpLintStatus::NotFound;
    // -n: no configuration files (so no extension or setting of the system's
    // changes the check); -l: syntax check only.
    const Run run = runProgram(program,
                               {"-n", "-d", "display_errors=stdout", "-d", "log_errors=0", "-d",
                                shortTags ? "short_open_tag=1" : "short_open_tag=0", "-l"},
                               toUtf8(source.text()));
    // The exit status is not consulted: what php printed decides which messages are added, and a
    // run without error lines is still Checked.
    if (!run.started) {
        result.add(2, 0, 0, 0, u"PHP could not be started; the PHP code was not checked.");
        return PhpLintStatus::Failed;
    }
    if (run.timedOut) {
        result.add(2, 0, 0, 0, u"PHP took too long to check the document; the PHP code was not checked.");
        return PhpLintStatus::Failed;
    }
    size_t start = 0;
    while (start < run.output.size()) {
        size_t end = run.output.find('\n', start);
        if (end == std::string::npos)
            end = run.output.size();
        std::string line = run.output.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string message;
        int32_t number = 0;
        if (!parseReportLine(line, message, number))
            continue;
        std::u16string text = u"PHP: " + fromUtf8(message);
        if (text.back() != u'.')
            text += u'.';
        // No such line in the document, which includes the 0 that atoi gives for a missing number:
        // the message is kept, without a position.
        if (number < 1 || number > source.lineCount()) {
            result.add(1, 0, 0, 0, std::move(text));
            continue;
        }
        const std::u16string_view lineText = source.line(number);
        size_t first = 0;
        while (first < lineText.size() && isSpace(lineText[first]))
            ++first;
        if (first == lineText.size())
            first = 0;
        // Marks the line from its first non-blank to its end: four spaces and "echo 1" give column
        // 5 and length 6. A blank line is marked from column 1, and an empty one still gets length
        // 1.
        result.add(1, number, int32_t(first + 1), std::max<int32_t>(1, int32_t(lineText.size() - first)),
                   std::move(text));
    }
    return PhpLintStatus::Checked;
}

} // namespace zntengine
