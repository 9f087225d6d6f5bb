// A large result: reading 20,000 messages into a document (records, one
// marker each, line kinds), filling the results list and sorting it by each
// column.
#include "documents/ResultsSink.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"

#include "qt_bench_main.h"


#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMessages = 20000;

class LargeResult : public ResultReader {
public:
    int messageCount(int) override { return kMessages; }
    int messageInteger(int, int id, int n) override {
        switch (id) {
        case 15000: return 1 + n % 4;
        // 7919 shares no factor with 20,000, so any 20,000 consecutive n give each line once: n =
        // 3 gives 23,757 % 20,000 + 1 = 3758. The product fits an int for n below kMessages.
        case 15001: return 1 + (n * 7919) % kMessages; // lines in no order
        case 15002: return 1 + n % 40;
        case 15003: return 5;
        default: return 0;
        }
    }
    std::u16string messageText(int, int n) override { return u"message text number " + std::u16string(1, char16_t(u'a' + n % 26)); }
    std::u16string typeLabel(int, int type) override {
        static const char16_t *const labels[] = {u"?", u"Error", u"Warning", u"Message", u"Comment"};
        // Unchecked index: type must be 0 to 4, and messageInteger yields 1 to 4.
        return labels[type];
    }
    void setMessageLine(int, int, int) override {}
};

class PlainList : public ResultsSink {
public:
    // Borrowed pointers: clearing the list deletes no message.
    std::vector<msginfoclass *> items;
    void clearItems() override { items.clear(); }
    void addItem(msginfoclass *m) override { items.push_back(m); }
    void sortItems(int order) override {
        // Stable, so messages that compare equal keep the order they had before the sort.
        std::stable_sort(items.begin(), items.end(), [order](const msginfoclass *a, const msginfoclass *b) {
            return documents::compareMessages(*a, *b, order) < 0;
        });
    }
    void showNotice(bool) override {}
    void setDetailText(const std::u16string &) override {}
};

std::u16string page() {
    std::u16string text;
    for (int i = 0; i < kMessages; ++i)
        text += u"<p class=\"row\">Some text of the row <b>bold</b> and more text here.</p>\n";
    return text;
}

// The large page in a document that reads the large result into its list;
// the reader is put back when it goes.
struct LargeDocument {
    LargeResult result;
    PlainList list;
    // Declared last, so it is destroyed before the list and the reader it was given pointers to.
    fileinfoclass doc{nullptr};

    LargeDocument() {
        // The reader is set on the class, not on doc, so two LargeDocuments must not overlap: the
        // first to go would clear it for both.
        fileinfoclass::setResultReader(&result);
        doc.resultsList = &list;
        doc.document->loadText(page());
    }
    ~LargeDocument() { fileinfoclass::setResultReader(nullptr); }
};

void ReadAndListMessagesOfALargeResult(benchmark::State &state) {
    LargeDocument large;
    int handle = 1;
    for (auto _ : state) {
        // Each pass gives the document a handle it has not had before.
        large.doc.setResultHandle(handle++, 0);
        large.doc.fillMessageList(&large.list, 0x2);
        benchmark::DoNotOptimize(large.list.items.size());
    }
}
BENCHMARK(ReadAndListMessagesOfALargeResult)->Unit(benchmark::kMillisecond);

void SortLargeResultByColumn(benchmark::State &state) {
    LargeDocument large;
    large.doc.setResultHandle(1, 0);
    large.doc.fillMessageList(&large.list, 0x2);
    const int column = static_cast<int>(state.range(0));
    // The list is not refilled between passes, so each sort after the first starts from the order
    // the last one left.
    for (auto _ : state) {
        large.doc.sortMessageList(&large.list, column, 0x1);
        benchmark::DoNotOptimize(large.list.items.front());
    }
}
BENCHMARK(SortLargeResultByColumn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks(argc, argv); }
