// Shared set-up of the main-window test programs: one offscreen application
// per program, and a program object whose folder is the build's program
// folder (engine library, shipped schemes).
#pragma once

#include "core/prgclass.h"
#include "test_env.h"

#include <QApplication>
#include <QString>

namespace vandrel::test {

inline void startOffscreenApplication(const char *programName)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[64] = {};
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qstrncpy(name, programName, sizeof name);
        new QApplication(argc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
}

inline void pointProgramFolderAtBuild()
{
    prgptr->globalConfig.programFolder =
        StrStoreW(QString::fromStdString(programDir().string()).toStdU16String().c_str());
}

} // namespace vandrel::test
