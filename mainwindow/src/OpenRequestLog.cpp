/*
 * Remembers each requested name, in order and with duplicates, for the life of the process. If
 * VANDREL_EVENT_LOG names a file, the request is also appended there as an "open" line.
 */
#include "mainwindow/OpenRequestLog.h"

#include <QFile>

namespace vandrel::mainwindow {

namespace {
QStringList &requests()
{
    static QStringList list;
    return list;
}
} // namespace

void recordOpenRequest(std::u16string_view name)
{
    const QString text = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    requests().append(text);
    const QString path = qEnvironmentVariable("VANDREL_EVENT_LOG");
    if (path.isEmpty())
        return;
    QFile log(path);
    // A log that won't open is passed over; the list already has the name.
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write("open " + text.toUtf8() + '\n');
}

QStringList openRequests()
{
    return requests();
}

} // namespace vandrel::mainwindow
