/*
 * Starts a program with pipes on its standard input and output so that a test can talk to it line
 * by line. The constructor forks and keeps one end of each pipe; readLine gathers output in
 * buffer_ and sets ended_ when the stream is over. waitExit drains the output through readLine,
 * then reaps the child and keeps the wait status in status_, which tells the destructor whether a
 * child is left to kill. runAsNobody stands apart: it forks without exec and runs a function as
 * another user.
 */
#include "peer_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace vandrel::test {

namespace {
using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Poll takes a negative time as no limit, so a deadline that has passed must give 0.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
} // namespace

PeerProcess::PeerProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &workingFolder)
{
    int toChild[2];
    int fromChild[2];
    // Without O_CLOEXEC the program would inherit the write end of its own input and never see
    // that input end. The copies dup2 makes on 0 and 1 do not carry the flag.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers refer into args, which must not change from here until execv.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
            _exit(120);
        execv(program.c_str(), argv.data());
        _exit(121);
    }
    close(toChild[0]);
    // While this copy of the write end stays open, readLine cannot see the end of the output.
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
}

PeerProcess::~PeerProcess()
{
    // A reaped pid may belong to another process, so no signal is sent once status_ is set.
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
}

std::optional<std::string> PeerProcess::readLine(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // One read can bring several lines, so the buffer is searched before ended_ and before any
        // wait.
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        if (ended_)
            return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        const int ready = poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            ended_ = true;
            continue;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void PeerProcess::send(const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

int PeerProcess::waitExit(int timeoutMs)
{
    // Reading on also keeps the child from blocking on a full pipe before it can exit.
    if (!status_) {
        // The output closes when the process ends.
        while (readLine(timeoutMs)) {
        }
        if (!ended_)
            return -1;
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_)
            return -1;
        status_ = status;
    }
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
}

int runAsNobody(int (*fn)(const char *), const char *argument)
{
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The groups go first, because after setuid the process may no longer change them.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(122);
        _exit(fn(argument));
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vandrel::test
