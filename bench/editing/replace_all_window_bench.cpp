// Replace All's changes applied to a 1.1 MB document shown in a wrapping
// view (every 'e' of 20,000 lines, 240,000 changes, as the window makes them:
// from the last to the first, in one undo step), and that step undone: with
// the view keeping its laid-out lines as they are (every line, since it
// wraps), and with ManyEdits, which keeps only the caret's line meanwhile.
// Only the changes and the undo are timed; the view is shown off screen and
// has wrapped the whole text before each.
#include "editing/TextSearch.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include "../documents/qt_bench_main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <string>

using namespace vandrel::editing;

namespace {

const std::u16string &pageText()
{
    static const std::u16string text = [] {
        std::u16string t;
        for (int i = 0; i < 20000; ++i)
            t += u"one two three four five six seven eight nine ten eleven\n";
        return t;
    }();
    return text;
}

// Until the view has wrapped and laid out the whole text.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1500)
        QApplication::processEvents();
}

struct Shown {
    EditDocument document;
    EditView view;
    Shown()
    {
        document.loadText(pageText());
        view.setEditDocument(&document);
        view.resize(900, 700);
        view.setWrapMode(QsciScintilla::WrapWord);
        view.show();
        settle();
    }
};

std::vector<TextSearch::Edit> edits()
{
    TextSearch search;
    search.compile(u"e", {true, false, false, false});
    return search.replaceAll(pageText(), u"X").edits;
}

void apply(EditDocument &document, const std::vector<TextSearch::Edit> &list)
{
    document.beginUndoAction();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        document.deleteText(it->start, it->length);
        document.insertText(it->start, it->replacement);
    }
    document.endUndoAction();
}

// Arguments: ManyEdits or not; the changes (0) or their undo (1).
void BM_ReplaceAllInAWrappingView(benchmark::State &state)
{
    const bool many = state.range(0) != 0;
    const bool undo = state.range(1) != 0;
    const std::vector<TextSearch::Edit> list = edits();
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<Shown>();
        if (undo) {
            {
                const ManyEdits bulk(shown->document);
                apply(shown->document, list);
            }
            settle();
        }
        state.ResumeTiming();
        {
            std::optional<ManyEdits> bulk;
            if (many)
                bulk.emplace(shown->document);
            if (undo)
                shown->view.undo();
            else
                apply(shown->document, list);
        }
        state.PauseTiming();
        if (undo && shown->document.text() != pageText())
            state.SkipWithError("the undo did not bring the text back");
        shown.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(undo ? "undo" : "changes") + (many ? ", ManyEdits" : ", as kept"));
    state.counters["changes"] = static_cast<double>(list.size());
}

} // namespace

BENCHMARK(BM_ReplaceAllInAWrappingView)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return runQtBenchmarks(argc, argv); }
