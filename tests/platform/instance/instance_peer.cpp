// Starts as the editor starts: finds the running instance and hands the
// command line over (exit 7), or becomes the running instance and reports
// every text handed to it on standard output, one line each, until "-Quit".
//
//   instance_peer [--caption TEXT] [--wait-go] [--alongside] [--] arguments...
//
// --alongside listens beside a running instance instead of handing over, as
// when the user chose to run another instance.
// --wait-go waits for one byte on standard input before starting, so that a
// test can start several at the same moment.
#include "instance/HandOverLine.h"
#include "instance/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <optional>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(1, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

bool isCommandWord(std::u16string_view word)
{
    const QString w = QString::fromUtf16(word.data(), static_cast<qsizetype>(word.size()));
    return w.startsWith(QStringLiteral("-Quit"), Qt::CaseInsensitive) ||
           w.compare(QStringLiteral("-BringToFront"), Qt::CaseInsensitive) == 0 ||
           w.compare(QStringLiteral("-x"), Qt::CaseInsensitive) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::optional<QString> caption;
    bool waitGo = false;
    bool alongside = false;
    QStringList words;
    int i = 1;
    for (; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--caption" && i + 1 < argc) {
            caption = QString::fromUtf8(argv[++i]);
        } else if (arg == "--wait-go") {
            waitGo = true;
        } else if (arg == "--alongside") {
            alongside = true;
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            break;
        }
    }
    for (; i < argc; ++i) {
        const QString word = QFile::decodeName(argv[i]);
        words << (word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"') : word);
    }

    QCoreApplication app(argc, argv);
    if (waitGo) {
        char go = 0;
        if (read(0, &go, 1) != 1)
            return 4;
    }

    vandrel::instance::SingleInstance instance(caption);
    QString error;
    switch (instance.start(&error)) {
    case vandrel::instance::SingleInstance::Role::None:
        say(QStringLiteral("error ") + error);
        return 2;
    case vandrel::instance::SingleInstance::Role::Secondary: {
        if (alongside) {
            if (!instance.listenAlongside(&error)) {
                say(QStringLiteral("error ") + error);
                return 2;
            }
            break;
        }
        const std::u16string line =
            vandrel::instance::absoluteFileNames(words.join(QLatin1Char(' ')).toStdU16String(), isCommandWord);
        const auto result = instance.handOver(line);
        switch (result.status) {
        case vandrel::instance::HandOverStatus::Sent:
            say(QStringLiteral("handed-over"));
            return 7;
        case vandrel::instance::HandOverStatus::TooLong:
            say(QStringLiteral("too-long ") + result.error);
            return 8;
        case vandrel::instance::HandOverStatus::Failed:
            say(QStringLiteral("failed ") + result.error);
            return 9;
        }
        return 9;
    }
    case vandrel::instance::SingleInstance::Role::Primary:
        break;
    }

    instance.server().setRefusalObserver([](const QString &reason) { say(QStringLiteral("refused ") + reason); });
    instance.server().setReceiver([&](const std::u16string &text) {
        const QString line = QString::fromStdU16String(text);
        say(QStringLiteral("received ") + line);
        if (line == QStringLiteral("-Quit")) {
            instance.server().close();
            app.quit();
        }
    });
    say(QStringLiteral("primary ") + instance.server().socketPath());
    // A peer left behind by a broken test must not live on.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
