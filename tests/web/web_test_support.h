// Shared set-up of the web tests: an offscreen application, a program
// object, a stand-in for the engine's cookie jar, binary-type test and proxy
// settings, and a recorder of message boxes.
#pragma once

#include "core/QVTDInfo.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace vandrel::test {

struct ShownBox {
    QString text;
    QString caption;
    QString instruction;
    QString footer;
    unsigned style = 0;
    uint32_t displayFlags = 0;
};

// The boxes shown since the last clear; answer decides what each returns
// (default: its first standard button).
QList<ShownBox> &shownBoxes();
inline std::function<int(const ShownBox &)> boxAnswer;

// Offscreen application, program object (configuration handle 1) and the
// stand-in engine entry points; undone by tearDownWebWorld.
void setUpWebWorld();
void tearDownWebWorld();

// Runs the event loop until done() or limitMs passed; done()'s last value.
bool waitFor(const std::function<bool()> &done, int limitMs);

// The stand-in engine's state.
struct FakeEngine {
    QMap<QString, QString> cookies; // host -> "name=value"
    int proxyMode = 0;
    QString proxyHost;
    QString proxyPort;
    QString configurationVersion = QStringLiteral("NA");
    QStringList openedUrls;   // 35001
    int updateDay = -1;       // 16027
    QList<QPair<int, int>> setIntegers3;
};
FakeEngine &fakeEngine();

} // namespace vandrel::test
