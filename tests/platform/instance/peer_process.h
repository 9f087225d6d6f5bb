// A child process for the instance tests, with pipes to its standard input
// and output. Every wait has a deadline so that a broken peer fails the test
// instead of hanging it.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vandrel::test {

class PeerProcess {
public:
    // Starts program with arguments in workingFolder (empty: ours).
    PeerProcess(const std::string &program, const std::vector<std::string> &arguments,
                const std::string &workingFolder = {});
    ~PeerProcess(); // kills the process when it still runs
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // The next line of output, without its line feed; nothing at the end of
    // the output or when none came within the time.
    std::optional<std::string> readLine(int timeoutMs = 10000);
    // Writes bytes to the standard input.
    void send(const std::string &bytes);
    // Waits for the exit; the exit code, or -1 on a signal or time-out.
    int waitExit(int timeoutMs = 10000);
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
    bool ended_ = false;
    std::optional<int> status_;
};

// Runs fn in a forked child as the user "nobody" and returns its exit code
// (-1 when the child could not run). Only for a process running as root.
int runAsNobody(int (*fn)(const char *), const char *argument);

} // namespace vandrel::test
