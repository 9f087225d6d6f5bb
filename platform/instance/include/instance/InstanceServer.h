// The receiving end of the hand-over: the running instance listens on its
// socket and passes on every command line a later start hands it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace vandrel::instance {

class InstanceServer {
public:
    // Gets each handed-over text (at most kMaxKeptUnits units).
    using Receiver = std::function<void(const std::u16string &text)>;
    // Told of each refused peer or dropped frame, with the reason.
    using RefusalObserver = std::function<void(const QString &reason)>;

    InstanceServer();
    ~InstanceServer();
    InstanceServer(const InstanceServer &) = delete;
    InstanceServer &operator=(const InstanceServer &) = delete;

    // Listens on the socket at socketPath (owner-only access). An old socket
    // file at that path is removed first: the caller owns the name (it holds
    // its own pid). False with *error set when listening fails.
    bool listen(const QString &socketPath, QString *error);
    bool isListening() const;
    QString socketPath() const;
    // Stops listening, drops every connection and removes the socket file.
    void close();

    // Texts received before a receiver is set wait (the first 64 of them) and
    // reach the receiver when it is set.
    void setReceiver(Receiver receiver);
    void setRefusalObserver(RefusalObserver observer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vandrel::instance
