// The least a window with an editor can take to start: a Qt main window whose
// only content is one QsciScintilla, at the place and size given as
// "WIDTHxHEIGHT+X+Y". Its title gains "**" once its text is changed, as the
// program's caption does, so that a watcher sees a key taken.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMainWindow>
#include <QRegularExpression>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    auto *editor = new QsciScintilla(&window);
    editor->setUtf8(true);
    window.setCentralWidget(editor);
    window.setWindowTitle(QStringLiteral("Minimal"));
    QObject::connect(editor, &QsciScintilla::modificationChanged, &window, [&window](bool modified) {
        window.setWindowTitle(modified ? QStringLiteral("Minimal**") : QStringLiteral("Minimal"));
    });
    const QRegularExpressionMatch place =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)$"))
            .match(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (place.hasMatch())
        window.setGeometry(place.captured(3).toInt(), place.captured(4).toInt(), place.captured(1).toInt(),
                           place.captured(2).toInt());
    window.show();
    editor->setFocus();
    return QApplication::exec();
}
