/*
 * Opens a target by running xdg-open in the background, or through Qt when xdg-open is not found.
 * openWithDesktop returns as soon as the process is started; signal handlers later collect its
 * error output, show a box on failure and dispose of the process object, so they need a running
 * event loop. Both immediate and late failures go through showFailure, which takes its wording
 * from openFailureText.
 */
#include "DesktopLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace zntui {

namespace {

// xdg-open runs a browser in the foreground on some desktops: its process is
// never killed by us, so it is kept (and reachable) here until it ends.
QSet<QProcess *> &running()
{
    // The set does not own the processes: each handler that ends one must take it out before the
    // object is deleted, or a dangling pointer stays behind.
    static QSet<QProcess *> processes;
    return processes;
}

// The box is not modal: show() returns at once and the box deletes itself when closed, so it can
// be raised from a signal handler without blocking it.
void showFailure(const QString &target, bool localFile, int exitCode, const QString &detail)
{
    auto *box = new QMessageBox(QMessageBox::Warning,
                                localFile ? QStringLiteral("Vandrel: Could Not Open File")
                                          : QStringLiteral("Vandrel: Could Not Open Web Page"),
                                openFailureText(target, localFile, exitCode, detail), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("DesktopOpenFailureBox"));
    // Target and detail come from outside, and plain text keeps any markup in them from being
    // rendered.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

} // namespace

QString openFailureText(const QString &target, bool localFile, int exitCode, const QString &detail)
{
    QString text = localFile ? QStringLiteral("The file \"%1\" could not be opened").arg(target)
                             : QStringLiteral("The web page \"%1\" could not be opened").arg(target);
    // -1 is this program's own code; 2 and 3 are xdg-open's codes for a missing file and a missing
    // program. Others, such as 4, fall to the default and are shown as a number.
    switch (exitCode) {
    case -1:
        text += QStringLiteral(": the program xdg-open, which hands files and web addresses to the desktop's "
                               "programs, is not installed, and no web browser was found either. Install the "
                               "package xdg-utils and a web browser.");
        break;
    case 3:
        text += localFile ? QStringLiteral(": no program is set up to open files of its type. Install a web browser, "
                                           "or choose a program for this type of file in your desktop's settings.")
                          : QStringLiteral(": no web browser is installed or chosen as the desktop's default. "
                                           "Install a web browser, or choose one in your desktop's settings.");
        break;
    case 2:
        text += QStringLiteral(": it does not exist.");
        break;
    default:
        // arg() works on this literal before it is appended, so a "%1" inside the target is left
        // alone.
        text += QStringLiteral(": the program the desktop chose for it failed (xdg-open ended with code %1).")
                    .arg(exitCode);
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    return text;
}

bool openWithDesktop(const QString &target, bool localFile)
{
    // A missing file is reported with xdg-open's own code 2, without starting a process.
    if (localFile && !QFileInfo::exists(target)) {
        showFailure(target, localFile, 2, {});
        return false;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Without xdg-open, whatever browser the toolkit finds by itself.
        const QUrl url = localFile ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::StrictMode);
        // StrictMode makes a malformed web address an invalid QUrl instead of a silently corrected
        // one.
        if (QDesktopServices::openUrl(url))
            return true;
        showFailure(target, localFile, -1, {});
        return false;
    }
    auto *process = new QProcess;
    process->setProgram(opener);
    // The target is one argument and no shell is involved, so spaces, quotes and "&" arrive
    // unchanged.
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    running().insert(process);
    // What it says is read as it comes, so that a browser it runs never
    // waits on a full pipe; the first few lines are kept for the box.
    auto said = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, said] {
        // Everything is read, even once the limit is reached, to keep the pipe empty. With 1900
        // bytes held and 300 arriving, 100 are kept.
        const QByteArray more = process->readAllStandardError();
        if (said->size() < 2000)
            said->append(more.left(2000 - said->size()));
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, target, localFile, said](int code, QProcess::ExitStatus) {
        // Output that arrived just before the end may not have been collected yet, so the rest is
        // read before the box is built.
        said->append(process->readAllStandardError().left(qMax<qsizetype>(0, 2000 - said->size())));
        if (code != 0)
            showFailure(target, localFile, code, QString::fromLocal8Bit(*said).trimmed());
        running().remove(process);
        // This runs inside a signal of the process itself, so deletion has to wait for the event
        // loop.
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, target, localFile](QProcess::ProcessError error) {
        // A process that never started sends no finished signal, so it is cleaned up here. After a
        // crash finished still comes, and handling both would clean up twice.
        if (error != QProcess::FailedToStart)
            return;
        showFailure(target, localFile, -1, process->errorString());
        running().remove(process);
        process->deleteLater();
    });
    // Started only after all handlers are connected, so no signal is missed. True means the
    // attempt is under way, not that the target opened.
    process->start();
    return true;
}

} // namespace zntui
