#include "web_test_support.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

namespace vandrel::test {

namespace {

// Holds the characters behind the pointer getString returns. The next successful call overwrites
// them, in keeping with the engine's rule that a text is valid only until the next engine call.
std::u16string scratch;

QString qs(const ZNTChar *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

int recordBox(void *, const char16_t *content, const char16_t *title, unsigned style, const char16_t *instruction,
              QVTDInfo *info)
{
    // What the box would show, by the message box's own rules.
    vandrel::taskbox::Input input;
    input.content = content ? QString::fromUtf16(content) : QString();
    input.title = title ? QString::fromUtf16(title) : QString();
    input.style = style;
    if (instruction)
        input.instruction = QString::fromUtf16(instruction);
    if (info)
        input.info = info->snapshot();
    const vandrel::taskbox::Plan plan = vandrel::taskbox::planMessageBox(input);
    ShownBox box;
    box.text = plan.content;
    box.caption = plan.title;
    box.instruction = plan.instruction;
    box.footer = plan.footer;
    box.style = style;
    box.displayFlags = info ? info->displayFlags : 0;
    if (info)
        info->applyPlan(plan);
    // Recorded before boxAnswer runs, so an answer function already finds its own box at the end
    // of shownBoxes().
    shownBoxes().append(box);
    if (boxAnswer)
        return boxAnswer(box);
    return (style & 0xF) == 4 ? 6 : 1;
}

ZNTCookieObject *getCookies(const ZNTChar *url)
{
    const QString host = QUrl(qs(url)).host();
    if (!fakeEngine().cookies.contains(host))
        return nullptr;
    // The cookie object points into this static string and does not own it, which is why
    // freeObject deletes the object alone. The next successful lookup replaces the characters for
    // earlier objects too.
    static std::u16string text;
    text = fakeEngine().cookies.value(host).toStdU16String();
    return new ZNTCookieObject{0, text.c_str()};
}

int32_t freeObject(ZNTCookieObject *object)
{
    delete object;
    return 0;
}

int32_t setCookie(const ZNTChar *value, const ZNTChar *url)
{
    // Attributes are cut off: "session=4f2a9c; Path=/" is kept as "session=4f2a9c". There is one
    // entry per host, so a second cookie replaces the first.
    fakeEngine().cookies[QUrl(qs(url)).host()] = qs(value).section(u';', 0, 0).trimmed();
    return 0;
}

int32_t binaryType(int32_t id, const ZNTChar *text)
{
    const QString type = qs(text);
    return id == 25013 && (type.startsWith("image/") || type == "application/octet-stream") ? 1 : 0;
}

int32_t getIntegerEZ(int32_t handle, int32_t id)
{
    return handle == 1 && id == 4003 ? fakeEngine().proxyMode : -1;
}

const ZNTChar *getString(int32_t handle, int32_t id)
{
    if (handle != 1)
        return nullptr;
    QString value;
    if (id == 7002)
        value = fakeEngine().proxyHost;
    else if (id == 7003)
        value = fakeEngine().proxyPort;
    else if (id == 7001)
        value = fakeEngine().configurationVersion;
    else
        return nullptr;
    scratch = value.toStdU16String();
    return scratch.c_str();
}

int32_t displayHelp(ZNTWindow, int32_t action, const ZNTChar *target, int32_t)
{
    if (action == 35001)
        fakeEngine().openedUrls << qs(target);
    return 0;
}

int32_t getInteger3(int32_t, int32_t *)
{
    return 0;
}

int32_t getInteger3EZ(int32_t id)
{
    return id == 16027 ? fakeEngine().updateDay : -1;
}

int32_t setInteger3(int32_t id, int32_t value)
{
    fakeEngine().setIntegers3.append({id, value});
    return 0;
}

} // namespace

QList<ShownBox> &shownBoxes()
{
    static QList<ShownBox> boxes;
    return boxes;
}

FakeEngine &fakeEngine()
{
    static FakeEngine engine;
    return engine;
}

void setUpWebWorld()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, and it outlives this
    // call, so they must be static.
    static int argc = 1;
    static char name[] = "web_test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    new prgclass(prgptr);
    prgptr->vol->configHandle = 1;
    fakeEngine() = FakeEngine{};
    shownBoxes().clear();
    boxAnswer = nullptr;
    vandrel::setMessageBoxHandler(&recordBox);
    pfnZNTGetCookies = &getCookies;
    pfnZNTFreeObject = &freeObject;
    pfnZNTSetCookie = &setCookie;
    pfnZNTGetInteger5EZW = &binaryType;
    pfnZNTGetIntegerEZ = &getIntegerEZ;
    pfnZNTGetStringW = &getString;
    pfnZNTDisplayHelpW = &displayHelp;
    pfnZNTGetInteger3 = &getInteger3;
    pfnZNTGetInteger3EZ = &getInteger3EZ;
    pfnZNTSetInteger3 = &setInteger3;
}

bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more after the loop, so a condition that came true in the last 10 ms slice still
    // counts. done must therefore bear repeated calls.
    return done();
}

void tearDownWebWorld()
{
    clearEngineEntryPoints();
    vandrel::setMessageBoxHandler(nullptr);
    if (prgptr)
        prgptr->vol->configHandle = -1;
    delete prgptr;
    prgptr = nullptr;
}

} // namespace vandrel::test
