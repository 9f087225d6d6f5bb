// Shared steps of the programs that take pictures of the window for docs/:
// the start as the program makes it, waiting for the window to settle, and
// saving what the screen shows of it.
#pragma once

#include "core/prgclass.h"
#include "instance/SingleInstance.h"
#include "startup/StartupChecks.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vandrel::test {

// The program object and the start checks; false when the checks stop the start.
inline bool startLikeTheProgram(vandrel::instance::SingleInstance &instance)
{
    QApplication::setApplicationName(QStringLiteral("Vandrel Lite"));
    QApplication::setQuitOnLastWindowClosed(false);
    new prgclass(prgptr);
    bool stop = true;
    return StartupChecks(instance, stop) == 0;
}

inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool saveWindowPicture(QWidget *window, const char *file)
{
    const QPixmap picture =
        window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height());
    return picture.save(QString::fromLocal8Bit(file));
}

} // namespace vandrel::test
