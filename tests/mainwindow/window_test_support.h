// Shared set-up of the main-window test programs: one offscreen application
// per program, a program object whose folder is the build's program folder
// (engine library, shipped schemes), a stand-in for the validator engine, and
// the paths of this folder's fixtures, opening a file in a tab and closing
// the window and the program object again.
#pragma once

#include "core/MessageSink.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "mainwindow/TZNTQEForm.h"
#include "test_env.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>

class DocumentTabStrip;
class QWidget;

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

// Loads no engine; the window counts it as loaded.
inline int standInEngine(QWidget *)
{
    static int module = 0;
    prgptr->vol->engineModule = &module;
    return 0;
}

// A program object and its window with the given engine (the stand-in by
// default), past the first idle pass and ready for commands.
inline TZNTQEForm *startReadyWindow(int (*engine)(QWidget *) = &standInEngine)
{
    new prgclass(prgptr);
    pointProgramFolderAtBuild();
    TZNTQEForm::loadEngine = engine;
    auto *form = new TZNTQEForm();
    form->scheduler().ApplicationEvents1Idle();
    prgptr->vol->ready = 1;
    return form;
}

inline QString fixturePath(const char *name)
{
    return QString::fromStdString(fixture(std::string("mainwindow/fixtures/") + name).string());
}

// A program object and its main window, the engine loaded by loader, after
// the first idle pass (a blank document in each strip).
inline TZNTQEForm *startWindowAndProgram(int (*loader)(QWidget *))
{
    new prgclass(prgptr);
    pointProgramFolderAtBuild();
    TZNTQEForm::loadEngine = loader;
    auto *form = new TZNTQEForm();
    form->scheduler().ApplicationEvents1Idle();
    return form;
}

// Opens a file as the user would, in the given strip (null: the current one).
inline int openInWindow(TZNTQEForm *form, const QString &path, uint32_t flags = 0, DocumentTabStrip *strip = nullptr)
{
    const std::u16string name = path.toStdU16String();
    AddNewFileTabParmClass parms(name.c_str(), -1, flags);
    parms.tabControl = strip;
    return form->AddNewFileTab(parms);
}

// Writes a file of the given bytes into a folder and opens it in a tab;
// the active editor view then shows it.
inline EditView *writeAndOpen(TZNTQEForm *form, const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder + QStringLiteral("/") + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    file.close();
    if (openInWindow(form, file.fileName()) != 0)
        return nullptr;
    return form->ActiveEditView;
}

// The window, the program object and the hooks a test installed, gone again.
inline void closeWindowAndProgram()
{
    delete ZNTQEForm;
    ZNTQEForm = nullptr;
    delete prgptr;
    prgptr = nullptr;
    TZNTQEForm::loadEngine = nullptr;
    vandrel::setMessageBoxHandler(nullptr);
}

} // namespace vandrel::test
