// One instance per user session: at start-up a program either finds the
// running instance (and hands its command line over) or becomes the one that
// later starts find. Both happen under a lock of the runtime folder, so two
// starts at the same moment end with exactly one listening instance.
#pragma once

#include "instance/InstanceClient.h"
#include "instance/InstanceServer.h"

#include <QString>
#include <memory>
#include <optional>
#include <string_view>

namespace vandrel::instance {

class SingleInstance {
public:
    enum class Role {
        None,      // not started, or the runtime folder is unusable
        Primary,   // this instance listens; later starts hand over to it
        Secondary, // a running instance answered; hand the command line over
    };

    // msgWindowTitle: the "-msgwindow" value, when one was given. It makes
    // this instance look only for instances of that caption and listen
    // under it; without it any running instance counts and this one listens
    // under the default caption.
    explicit SingleInstance(std::optional<QString> msgWindowTitle = std::nullopt);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Finds the running instance or starts listening. Role::None with *error
    // set when the runtime folder cannot be used; the start then goes on
    // alone.
    Role start(QString *error);
    Role role() const { return role_; }

    // Secondary only: hands the line over (empty: "-BringToFront").
    HandOverResult handOver(std::u16string_view line);

    // Listens even though another instance runs (the user chose to run
    // another instance). Primary afterwards.
    bool listenAlongside(QString *error);

    // The receiving end (listening when Primary).
    InstanceServer &server() { return server_; }
    // The caption this instance listens under.
    QString caption() const;
    QString folder() const { return folder_; }

private:
    bool listen(QString *error);

    std::optional<QString> title_;
    QString folder_;
    Role role_ = Role::None;
    InstanceServer server_;
    std::unique_ptr<InstanceConnection> running_;
};

} // namespace vandrel::instance
