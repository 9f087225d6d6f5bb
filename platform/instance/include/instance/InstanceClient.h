// The sending end of the hand-over: a later start finds the running
// instance's socket and hands its command line over.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string_view>

namespace vandrel::instance {

// A connection to a running instance's socket (a plain local stream socket,
// closed with the object). A default-made one is not connected.
class InstanceConnection {
public:
    InstanceConnection() = default;
    explicit InstanceConnection(int descriptor) : fd_(descriptor) {}
    ~InstanceConnection() { close(); }
    InstanceConnection(const InstanceConnection &) = delete;
    InstanceConnection &operator=(const InstanceConnection &) = delete;

    bool isConnected() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    void close();

private:
    int fd_ = -1;
};

// Connects to a running instance whose socket lies in folder: with a caption,
// only an instance of that caption; without, any instance. The first socket
// that accepts counts. Only sockets owned by the user are tried, and a
// connected server must run as the user too. A socket whose process is gone
// is removed on the way. Nothing when no instance answers.
std::unique_ptr<InstanceConnection> findRunningInstance(const QString &folder,
                                                        const std::optional<QString> &caption,
                                                        int connectTimeoutMs = 500);

enum class HandOverStatus {
    Sent,
    TooLong, // longer than kMaxSentUnits: nothing was sent
    Failed,  // the connection broke: nothing (or not all) was delivered
};

struct HandOverResult {
    HandOverStatus status = HandOverStatus::Failed;
    QString error; // for the user when status is not Sent
};

// Sends line as one frame and disconnects; an empty line asks the running
// instance to come to the front ("-BringToFront").
HandOverResult sendCommandLine(InstanceConnection &connection, std::u16string_view line,
                               int timeoutMs = 2000);

} // namespace vandrel::instance
