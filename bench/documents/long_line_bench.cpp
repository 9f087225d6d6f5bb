// A 5 MB page on one line (a generated page with a minified script, see
// MinifiedPage; BM_DataLineBesidePlainEditor: one with an image in it, see
// dataPage; BM_ProseLineBesidePlainEditor: one paragraph of Chinese, see
// prosePage), opened as the program opens a file into a tab
// (the document with its schemes, a view colouring through its parser),
// beside a plain QsciScintilla with QsciLexerHTML reading the same file.
// Both views are shown; each round works on ours, then on theirs, so both
// see the same machine load. The counters give, in milliseconds of this
// thread's processor time (medians of the rounds, after one round on each
// side that is not counted):
//   end        the caret moved to the line's end, with the repaint after it
//   keystroke  a character typed there, with the repaint that shows it
//   ctrl_home  Ctrl+Home with its repaint
//   idle_end   what the window uses in a second of its event loop with the
//              caret blinking at the line's end (idle_home: at its start)
//   middle     the caret put down in the middle of the line, with its repaint
//   keystroke_middle  a character typed there, with its repaint
//   backspace, backspace_middle  Backspace at the line's end and in its
//              middle (taking the typed character away again), with the
//              repaint
// and the ratio of ours over theirs for each.
// BM_LongLineKeystrokeParts splits a keystroke at the line's end into its
// steps on each side (see keystrokeParts). BM_WrappedLineBesideBareEditor
// types on each page with word wrap on, beside the least a key costs in the
// editor component (see BarePage).
#include "documents/DocumentFile.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"

#include <benchmark/benchmark.h>

#include <Qsci/qscilexerhtml.h>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A generated page as a bundler writes it: everything on one line, a
// minified script of about 4 MB in its head and about 1 MB of markup with
// varied text after it. Short local names, property names made of common
// words, numbers and strings vary the way they do in real scripts, so a
// cache of measured text sees what it would see on a real page, not one
// phrase repeated. The text is the same on every run (a fixed seed, and
// only the generator's raw output is used).
class MinifiedPage {
public:
    QByteArray build(qint64 scriptBytes, qint64 markupBytes) {
        QByteArray out;
        out.reserve(scriptBytes + markupBytes + 256);
        out += "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>One line</title><script>";
        const qint64 scriptEnd = out.size() + scriptBytes;
        while (out.size() < scriptEnd)
            statement(out);
        out += "</script></head><body>";
        const qint64 markupEnd = out.size() + markupBytes;
        while (out.size() < markupEnd)
            element(out);
        out += "</body></html>";
        return out;
    }

private:
    std::mt19937 random_{20261217u};

    unsigned pick(unsigned n) { return static_cast<unsigned>(random_() % n); }

    const char *word() {
        static const char *const words[] = {
            "length", "push", "call", "apply", "value", "node", "item", "list", "index", "key", "data", "type",
            "name", "state", "props", "style", "create", "element", "update", "render", "event", "handler",
            "target", "parent", "child", "next", "prev", "options", "config", "default", "module", "exports",
            "require", "prototype", "constructor", "bind", "map", "filter", "reduce", "forEach", "keys", "assign",
            "resolve", "reject", "then", "catch", "promise", "error", "message", "stack", "count", "size", "width",
            "height", "offset", "scroll", "top", "left", "right", "bottom", "color", "font", "text", "content",
            "attribute", "class", "id", "query", "selector", "document", "window", "location", "href", "path",
            "source", "buffer", "string", "number", "object", "array", "start", "end", "slice", "split", "join",
            "replace", "match", "test", "exec", "format", "parse", "stringify", "timer", "frame", "request",
            "response", "status", "header", "body", "cache", "store", "dispatch", "action", "reducer", "effect",
            "memo", "ref", "context", "provider", "consumer", "hook", "layout", "mount", "unmount", "observer"};
        return words[pick(sizeof words / sizeof *words)];
    }

    // A property name: one word, or two or three joined camel-case.
    void property(QByteArray &out) {
        const unsigned parts = 1 + pick(3);
        for (unsigned i = 0; i < parts; ++i) {
            QByteArray w = word();
            if (i > 0)
                w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
            out += w;
        }
    }

    // A local name as a minifier leaves it: one or two letters, now and then a digit.
    void local(QByteArray &out) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$";
        out += letters[pick(sizeof letters - 1)];
        const unsigned more = pick(4);
        if (more == 1)
            out += letters[pick(26)];
        else if (more == 2)
            out += static_cast<char>('0' + pick(10));
    }

    void number(QByteArray &out) {
        switch (pick(4)) {
        case 0: out += QByteArray::number(pick(10)); break;
        case 1: out += QByteArray::number(pick(100000)); break;
        case 2: out += QByteArray::number(pick(1000)) + '.' + QByteArray::number(pick(1000)); break;
        default: out += "0x" + QByteArray::number(pick(0x1000000), 16); break;
        }
    }

    void operand(QByteArray &out) {
        switch (pick(5)) {
        case 0: number(out); break;
        case 1: out += '"'; out += word(); out += '-'; out += word(); out += '"'; break;
        case 2: local(out); out += '.'; property(out); break;
        default: local(out); break;
        }
    }

    void expression(QByteArray &out) {
        static const char *const ops[] = {"+", "-", "*", "/", "&&", "||", "===", "!==", "<", ">=", "?", ":"};
        operand(out);
        const unsigned n = pick(3);
        for (unsigned i = 0; i < n; ++i) {
            out += ops[pick(sizeof ops / sizeof *ops)];
            operand(out);
        }
    }

    void statement(QByteArray &out) {
        switch (pick(7)) {
        case 0:
            out += "var "; local(out); out += '='; expression(out); out += ';';
            break;
        case 1:
            out += "function "; local(out); out += '('; local(out); out += ','; local(out);
            out += "){return "; expression(out); out += "}";
            break;
        case 2:
            out += "if("; expression(out); out += "){"; local(out); out += '.'; property(out);
            out += '='; expression(out); out += "}else{"; local(out); out += '('; operand(out); out += ")}";
            break;
        case 3:
            local(out); out += '.'; property(out); out += '('; operand(out); out += ','; operand(out); out += ");";
            break;
        case 4:
            out += "for(var "; local(out); out += "=0;"; local(out); out += '<'; local(out);
            out += ".length;++"; local(out); out += "){"; local(out); out += ".push("; expression(out); out += ")}";
            break;
        case 5:
            local(out); out += "={"; property(out); out += ':'; operand(out); out += ','; property(out);
            out += ':'; operand(out); out += "};";
            break;
        default:
            out += "return "; local(out); out += "&&"; local(out); out += '.'; property(out); out += '('; expression(out);
            out += ");";
            break;
        }
    }

    void element(QByteArray &out) {
        static const char *const tags[] = {"p", "div", "span", "li", "td", "a", "em", "strong"};
        const char *tag = tags[pick(sizeof tags / sizeof *tags)];
        out += '<'; out += tag; out += " class=\""; property(out); out += ' '; out += word(); out += "\"";
        if (pick(3) == 0) {
            out += " data-"; out += word(); out += "=\""; number(out); out += '"';
        }
        out += '>';
        const unsigned words = 3 + pick(12);
        for (unsigned i = 0; i < words; ++i) {
            if (i > 0)
                out += ' ';
            out += word();
            if (pick(9) == 0)
                out += " caf\xc3\xa9";
            if (pick(11) == 0)
                out += " &amp;";
        }
        out += "</"; out += tag; out += '>';
    }
};

// A page on one line with an image of about 4 MB written into it as
// base64, then about 1 MB of markup: what a page saved as one file holds.
QByteArray dataPage() {
    std::mt19937 random(20261217u);
    QByteArray image;
    image.resize(3 * 1024 * 1024);
    for (char &c : image)
        c = static_cast<char>(random() & 0xff);
    QByteArray out = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>One line</title></head><body>"
                     "<img alt=\"photo\" src=\"data:image/jpeg;base64,";
    out += image.toBase64();
    out += "\">";
    // the markup of a generated page, with its end
    const QByteArray page = MinifiedPage().build(0, 1024 * 1024);
    out += page.mid(page.indexOf("<body>") + 6);
    return out;
}

// A page on one line holding one paragraph of about 5 MB of Chinese: a
// script written without spaces between words, so the paragraph is one
// stretch of word bytes from end to end.
QByteArray prosePage() {
    std::mt19937 random(20261218u);
    QByteArray out = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>One line</title></head><body><p>";
    for (int i = 0; out.size() < 5 * 1024 * 1024; ++i) {
        const char32_t c = U'\u4e00' + char32_t(random() % 3000);
        out += QString::fromUcs4(&c, 1).toUtf8();
        if (i % 17 == 0)
            out += "\xef\xbc\x8c"; // a full-width comma
    }
    out += "</p></body></html>";
    return out;
}

enum class Page { Script, Data, Prose };

const QString &longLineFile(Page page = Page::Script) {
    static QTemporaryDir dir;
    static const QString names[] = {dir.path() + QStringLiteral("/line.html"), dir.path() + QStringLiteral("/data.html"),
                                    dir.path() + QStringLiteral("/prose.html")};
    const QString &name = names[static_cast<int>(page)];
    if (!QFile::exists(name)) {
        QFile f(name);
        const QByteArray text = page == Page::Script ? MinifiedPage().build(4 * 1024 * 1024, 1024 * 1024)
                                : page == Page::Data ? dataPage()
                                                     : prosePage();
        if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0)
            std::abort();
    }
    return name;
}

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Processor time of a key handled by the view and of the repaint after it.
double key(QsciScintilla &view, int key, Qt::KeyboardModifiers modifiers, const QString &text = QString()) {
    const double c0 = threadSeconds();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&view, &release);
    view.viewport()->repaint();
    return threadSeconds() - c0;
}

double toEnd(QsciScintilla &view) {
    const double c0 = threadSeconds();
    view.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    view.viewport()->repaint();
    return threadSeconds() - c0;
}

// The caret put down in the middle of the line (inside the script), with
// the repaint after it.
double toMiddle(QsciScintilla &view) {
    const double c0 = threadSeconds();
    const long middle = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2;
    view.SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                       view.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, static_cast<unsigned long>(middle + 1)));
    view.viewport()->repaint();
    return threadSeconds() - c0;
}

// Processor time the window uses over `ms` of its event loop.
double idle(int ms) {
    const double c0 = threadSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return threadSeconds() - c0;
}

// The page in a tab, as the program shows it.
struct OursPage {
    EditDocument doc;
    EditView view;
    vandrel::SciTextSource source{&view};
    explicit OursPage(Page page = Page::Script) {
        DocumentSchemes &schemes = DocumentSchemes::of(doc);
        schemes.parser().setColorSchemeName(QStringLiteral("default"));
        schemes.parser().setSyntaxSchemeName(QStringLiteral("HTML"));
        view.resize(1000, 700);
        view.setEditDocument(&doc);
        view.setLexer(new vandrel::SchemeLexer(&schemes.parser().parser(), &source, &view));
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        std::u16string error;
        if (documents::loadDocumentFromFile(longLineFile(page).toStdU16String(), &doc, -1, error) != 0)
            std::abort();
        view.show();
        view.repaint();
    }
};

struct PlainPage {
    QsciScintilla view;
    QsciLexerHTML lexer;
    explicit PlainPage(Page page = Page::Script) {
        view.resize(1000, 700);
        view.setUtf8(true);
        view.setLexer(&lexer);
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        QFile f(longLineFile(page));
        if (!f.open(QIODevice::ReadOnly) || !view.read(&f))
            std::abort();
        view.show();
        view.repaint();
    }
};

using Times = std::map<std::string, std::vector<double>>;

void round(QsciScintilla &view, Times &t) {
    t["end"].push_back(toEnd(view));
    t["keystroke"].push_back(key(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    t["idle_end"].push_back(idle(1000));
    t["backspace"].push_back(key(view, Qt::Key_Backspace, Qt::NoModifier));
    t["middle"].push_back(toMiddle(view));
    t["keystroke_middle"].push_back(key(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    t["backspace_middle"].push_back(key(view, Qt::Key_Backspace, Qt::NoModifier));
    t["ctrl_home"].push_back(key(view, Qt::Key_Home, Qt::ControlModifier));
    t["idle_home"].push_back(idle(1000));
}

// Medians of each side in milliseconds, and ours over theirs.
void report(benchmark::State &state, const Times &tOurs, Times &tTheirs, const std::string &theirs = "plain") {
    for (const auto &[name, times] : tOurs) {
        const double mo = median(times), mt = median(tTheirs[name]);
        state.counters["ours_" + name + "_ms"] = mo * 1000.0;
        state.counters[theirs + "_" + name + "_ms"] = mt * 1000.0;
        state.counters[name + "_ratio"] = mt > 0 ? mo / mt : 0;
    }
}

void BM_LongLineBesidePlainEditor(benchmark::State &state) {
    OursPage ours;
    PlainPage plain;
    Times tOurs, tPlain;
    // The first round on either side costs seconds more than the later ones
    // (the first trips over the whole line, in both editors): it runs
    // uncounted, so that the medians are those of a page already at work.
    Times warmUp;
    round(ours.view, warmUp);
    round(plain.view, warmUp);
    for (auto _ : state) {
        round(ours.view, tOurs);
        round(plain.view, tPlain);
        state.SetIterationTime(tOurs["keystroke"].back() + tOurs["keystroke_middle"].back() + tOurs["ctrl_home"].back());
    }
    report(state, tOurs, tPlain);
}
BENCHMARK(BM_LongLineBesidePlainEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// A key typed and Backspace after it at the line's end, and in its middle
// when asked, with the repaint after each.
void keys(QsciScintilla &view, Times &t, const QString &typed, bool middle) {
    toEnd(view);
    t["keystroke"].push_back(key(view, Qt::Key_X, Qt::NoModifier, typed));
    t["backspace"].push_back(key(view, Qt::Key_Backspace, Qt::NoModifier));
    if (!middle)
        return;
    toMiddle(view);
    t["keystroke_middle"].push_back(key(view, Qt::Key_X, Qt::NoModifier, typed));
    t["backspace_middle"].push_back(key(view, Qt::Key_Backspace, Qt::NoModifier));
}

// Those keys on both sides turn about (processor time, medians, after one
// uncounted round on each side); the headline is the key typed at the end.
void keysTurnAbout(benchmark::State &state, QsciScintilla &ours, QsciScintilla &theirs, const std::string &theirName,
                   const QString &typed, bool middle) {
    Times warmUp, tOurs, tTheirs;
    // The views are put on screen by the event loop: until it has run, a
    // repaint paints nothing.
    idle(200);
    keys(ours, warmUp, typed, middle);
    keys(theirs, warmUp, typed, middle);
    for (auto _ : state) {
        keys(ours, tOurs, typed, middle);
        keys(theirs, tTheirs, typed, middle);
        state.SetIterationTime(tOurs["keystroke"].back());
    }
    report(state, tOurs, tTheirs, theirName);
}

// The keys at the line's end and in its middle on one of the other pages.
void keysAtEndAndMiddle(benchmark::State &state, Page page, const QString &typed) {
    OursPage ours(page);
    PlainPage plain(page);
    keysTurnAbout(state, ours.view, plain.view, "plain", typed, true);
}

// A line that holds an image as base64 (see dataPage), whose words never
// recur; its middle lies in the image.
void BM_DataLineBesidePlainEditor(benchmark::State &state) { keysAtEndAndMiddle(state, Page::Data, QStringLiteral("x")); }
BENCHMARK(BM_DataLineBesidePlainEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A line of Chinese prose (see prosePage), a Chinese character typed; its
// middle lies in the paragraph.
void BM_ProseLineBesidePlainEditor(benchmark::State &state) {
    keysAtEndAndMiddle(state, Page::Prose, QStringLiteral("\u4e16"));
}
BENCHMARK(BM_ProseLineBesidePlainEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same page with word wrap on, as the program shows it by default,
// beside the least a key can cost there in the editor component: a bare
// QsciScintilla with wrap on, no lexer, holding the same text with the
// styles our view gave it (the same fonts for each style, the same size,
// margins and table of measured pieces, annotations hidden, no badges for
// bytes that are not UTF-8, as EditView), telling no one of changes. Its
// "key" is only what every key must do: the character put in (or taken
// away) with its style, the caret moved past it, which lays the line out
// and wraps it again whole (bare_layout_ms, of the character typed), and
// the repaint. At the line's end, turn about, on each page (the argument:
// 0 the script, 1 the image, 2 the Chinese paragraph; the character typed
// on the last is Chinese).
struct BarePage {
    QsciScintilla view;
    explicit BarePage(QsciScintilla &styledFrom) {
        view.resize(styledFrom.size());
        view.setUtf8(true);
        view.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
        QObject::disconnect(&view, SIGNAL(SCN_UPDATEUI(int)), &view, SLOT(handleUpdateUI(int)));
        view.setAnnotationDisplay(QsciScintilla::AnnotationHidden);
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        for (int margin = 0; margin < 5; ++margin)
            view.setMarginWidth(margin, styledFrom.marginWidth(margin));
        view.SendScintilla(QsciScintillaBase::SCI_SETPOSITIONCACHE, EditView::kMeasuredPieces);
        EditView::dropStrayByteBadges(view);
        for (unsigned long style = 0; style < 256; ++style) {
            char font[256] = {};
            styledFrom.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, static_cast<void *>(font));
            view.SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, style, font);
            for (const auto &[get, set] : {std::pair{QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL,
                                                     QsciScintillaBase::SCI_STYLESETSIZEFRACTIONAL},
                                           std::pair{QsciScintillaBase::SCI_STYLEGETWEIGHT, QsciScintillaBase::SCI_STYLESETWEIGHT},
                                           std::pair{QsciScintillaBase::SCI_STYLEGETITALIC, QsciScintillaBase::SCI_STYLESETITALIC},
                                           std::pair{QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::SCI_STYLESETFORE},
                                           std::pair{QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::SCI_STYLESETBACK}})
                view.SendScintilla(set, style, styledFrom.SendScintilla(get, style));
        }
        const long length = styledFrom.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        styledFrom.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        std::vector<char> cells(2 * static_cast<size_t>(length) + 2);
        styledFrom.SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, 0L, length, cells.data());
        view.SendScintilla(QsciScintillaBase::SCI_ADDSTYLEDTEXT, static_cast<uintptr_t>(2 * length), cells.data());
        // all of it styled: nothing is asked of a lexer
        view.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(length));
        view.setWrapMode(QsciScintilla::WrapWord);
        view.show();
        view.repaint();
    }

    // A character put in at the line's end, in the style before it, and
    // taken away again, each with the caret after it and the repaint; and
    // of the first, the time of moving the caret alone (layout: the line
    // laid out and wrapped).
    void keys(const QByteArray &typed, Times &t) {
        auto edit = [this](auto &&change) {
            const double c0 = threadSeconds();
            change(view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            const double c1 = threadSeconds();
            view.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
            const double laidOut = threadSeconds() - c1;
            view.viewport()->repaint();
            return std::pair{threadSeconds() - c0, laidOut};
        };
        toEnd(view);
        const auto [typedTime, layoutTime] = edit([&](long end) {
            const long style = view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(end - 1));
            view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(end), typed.constData());
            view.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(end));
            view.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(typed.size()), style);
        });
        t["keystroke"].push_back(typedTime);
        t["layout"].push_back(layoutTime);
        t["backspace"].push_back(edit([&](long end) {
            view.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(end - typed.size()),
                               static_cast<long>(typed.size()));
        }).first);
    }
};

void BM_WrappedLineBesideBareEditor(benchmark::State &state) {
    const auto page = static_cast<Page>(state.range(0));
    const QString typed = page == Page::Prose ? QStringLiteral("\u4e16") : QStringLiteral("x");
    OursPage ours(page);
    ours.view.setWrapMode(QsciScintilla::WrapWord);
    ours.view.repaint();
    BarePage bare(ours.view);
    Times warmUp, tOurs, tBare;
    idle(200); // see keysTurnAbout
    keys(ours.view, warmUp, typed, false);
    bare.keys(typed.toUtf8(), warmUp);
    for (auto _ : state) {
        keys(ours.view, tOurs, typed, false);
        bare.keys(typed.toUtf8(), tBare);
        state.SetIterationTime(tOurs["keystroke"].back());
    }
    report(state, tOurs, tBare, "bare");
    state.counters["bare_layout_ms"] = median(tBare["layout"]) * 1000.0;
}
BENCHMARK(BM_WrappedLineBesideBareEditor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7)
    ->Arg(static_cast<int>(Page::Script))
    ->Arg(static_cast<int>(Page::Data))
    ->Arg(static_cast<int>(Page::Prose));

// Where an insertion at the end of the line goes, step by step, on each side
// (processor time, medians, turn about): the text put in as a paste puts it
// (insert: the editor tells of the change, and on our side the line is
// styled at once in that notice, as a line of megabytes is; a typed key
// goes in through the lexer instead and skips the notice's count of the
// characters before it, see BM_LongLineBesidePlainEditor), the line
// laid out with it (layout: what the key's own handling does to show the
// caret), the styling the repaint asks for (lex: what lies past the end of
// the styles; nothing when the line is styled already), the line laid out
// again because that styling changed styles on it (relayout; nothing when
// it changed none) and the repaint (draw).
void keystrokeParts(QsciScintilla &view, Times &t) {
    view.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    view.viewport()->repaint();
    const long end = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    auto step = [&](const char *name, auto &&work) {
        const double c0 = threadSeconds();
        work();
        t[name].push_back(threadSeconds() - c0);
    };
    step("insert", [&] { view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(end), "y"); });
    step("layout", [&] { view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, end); });
    step("lex", [&] {
        const long styled = view.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        if (styled < view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
            view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(styled), -1L);
    });
    step("relayout", [&] { view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, end); });
    step("draw", [&] { view.viewport()->repaint(); });
}

void BM_LongLineKeystrokeParts(benchmark::State &state) {
    OursPage ours;
    PlainPage plain;
    Times warmUp, tOurs, tPlain;
    round(ours.view, warmUp);
    round(plain.view, warmUp);
    for (auto _ : state) {
        keystrokeParts(ours.view, tOurs);
        keystrokeParts(plain.view, tPlain);
        double sum = 0;
        for (const auto &[name, times] : tOurs)
            sum += times.back();
        state.SetIterationTime(sum);
    }
    for (const auto &[name, times] : tOurs) {
        state.counters["ours_" + name + "_ms"] = median(times) * 1000.0;
        state.counters["plain_" + name + "_ms"] = median(tPlain[name]) * 1000.0;
    }
}
BENCHMARK(BM_LongLineKeystrokeParts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DocumentSchemes::initFileTypeTable(QStringLiteral(VANDREL_PROGRAM_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
