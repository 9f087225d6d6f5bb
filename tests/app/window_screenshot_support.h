// The main window as the picture programs start it: the program object, the
// real engine from the program folder, the window settled at 1200 x 760,
// one page opened in it and no other window up (the start-up tips go).
#pragma once

#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "mainwindow/TZNTQEForm.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string>

namespace vandrel::test {

inline int realEngine(QWidget *owner) { return loadDLL(owner, 0); }

// The window with the page at `pagePath` open; null when the start, the
// engine or the page fails.
inline TZNTQEForm *startWindowWithPage(vandrel::instance::SingleInstance &instance, const char *pagePath)
{
    if (!startLikeTheProgram(instance))
        return nullptr;
    // The program folder (engine, schemes) is build/bin beside build/tests.
    const QString programDir = qEnvironmentVariableIsSet("VANDREL_PROGRAM_DIR")
                                   ? qEnvironmentVariable("VANDREL_PROGRAM_DIR")
                                   : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    prgptr->globalConfig.programFolder = StrStoreW(programDir.toStdU16String().c_str());
    TZNTQEForm::loadEngine = &realEngine;
    auto *form = new TZNTQEForm();
    if (!prgptr->vol->engineModule)
        return nullptr;
    form->InitMainWindowExtras(instance);
    form->resize(1200, 760);
    form->startIdleProcessing();
    settle(1500);
    const std::u16string page = QDir(QString::fromLocal8Bit(pagePath)).absolutePath().toStdU16String();
    AddNewFileTabParmClass parms(page.c_str(), -1, 0);
    if (form->AddNewFileTab(parms) != 0)
        return nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != form && window->isVisible())
            window->hide();
    return form;
}

// The whole of a picture program run as `name <page.html> <file.png>`: the
// window starts with the page, `take` sets the scene and saves the picture to
// the path it is given (true when saved), and the window closes. Exits 0 when
// the picture was saved, 1 when anything failed, 2 on wrong arguments.
template <class Take> int pictureProgram(int argc, char **argv, const char *name, Take take)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <page.html> <file.png>\n", name);
        return 2;
    }
    QApplication application(argc, argv);
    vandrel::instance::SingleInstance instance;
    TZNTQEForm *form = startWindowWithPage(instance, argv[1]);
    if (!form)
        return 1;
    const bool saved = take(form, argv[2]);
    delete form;
    delete prgptr;
    prgptr = nullptr;
    return saved ? 0 : 1;
}

} // namespace vandrel::test
