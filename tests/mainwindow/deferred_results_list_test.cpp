// The documents' results list in front of a results window that is built on
// its first need: calls that leave the list as a new window shows it are
// answered without a window, the first that changes it builds the window,
// and from then on every call reaches it.
#include "mainwindow/DeferredResultsList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vandrel::mainwindow::DeferredResultsList;

// A window's list that writes down what it is asked.
class RecordingList final : public ResultsSink {
public:
    std::string log;
    msginfoclass *selected = nullptr;
    bool pageActive = false; // unlike a new window, to tell the answers apart

    void beginUpdate() override { note("begin"); }
    void endUpdate() override { note("end"); }
    void clearItems() override { note("clear"); }
    void addItem(msginfoclass *) override { note("add"); }
    void sortItems(int order) override { note("sort " + std::to_string(order)); }
    void showNotice(bool noResult) override { note(noResult ? "notice" : "list"); }
    void setDetailText(const std::u16string &text) override
    {
        note("detail " + std::string(text.begin(), text.end()));
    }
    bool messagesPageActive() const override { return pageActive; }
    msginfoclass *selectedMessage() const override { return selected; }
    void showSelected(msginfoclass *) override { note("show"); }

private:
    void note(const std::string &what) { log += (log.empty() ? "" : ",") + what; }
};

enum class Call { Begin, End, Clear, Add, Sort, Notice, List, NoDetail, Detail, ShowSelected };

void run(DeferredResultsList &list, Call call)
{
    switch (call) {
    case Call::Begin: list.beginUpdate(); break;
    case Call::End: list.endUpdate(); break;
    case Call::Clear: list.clearItems(); break;
    case Call::Add: list.addItem(nullptr); break;
    case Call::Sort: list.sortItems(5); break;
    case Call::Notice: list.showNotice(true); break;
    case Call::List: list.showNotice(false); break;
    case Call::NoDetail: list.setDetailText(u""); break;
    case Call::Detail: list.setDetailText(u"x"); break;
    case Call::ShowSelected: list.showSelected(nullptr); break;
    }
}

TEST(DeferredResultsList, BuildsTheWindowOnTheFirstCallThatChangesWhatItShows)
{
    struct Case {
        const char *name;
        std::vector<Call> calls;
        bool built;
        const char *reached; // what the window's list was asked, in order
        int noticeTexts;     // the notice's text put back without a window
    };
    using C = Call;
    const Case cases[] = {
        {"a refill without a result", {C::Begin, C::Clear, C::Notice, C::NoDetail, C::End}, false, "", 1},
        {"calls on an empty list", {C::Sort, C::ShowSelected, C::Clear}, false, "", 0},
        // The refill begun before the window was there ends on it.
        {"a refill with messages",
         {C::Begin, C::Begin, C::Clear, C::List, C::Add, C::Sort, C::End, C::End},
         true,
         "begin,begin,list,add,sort 5,end,end",
         0},
        {"a refill ended before the window", {C::Begin, C::End, C::Add}, true, "add", 0},
        {"a message's detail", {C::Detail}, true, "detail x", 0},
        {"every call once the window is built",
         {C::Detail, C::Clear, C::Notice, C::NoDetail, C::Sort, C::ShowSelected, C::Begin, C::End},
         true,
         "detail x,clear,notice,detail ,sort 5,show,begin,end",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingList window;
        msginfoclass *const chosen = reinterpret_cast<msginfoclass *>(&window);
        window.selected = chosen;
        int made = 0;
        int noticeTexts = 0;
        DeferredResultsList list(
            [&]() -> ResultsSink & {
                ++made;
                return window;
            },
            [&] { ++noticeTexts; });
        for (Call call : c.calls)
            run(list, call);
        EXPECT_EQ(list.built(), c.built);
        EXPECT_EQ(made, c.built ? 1 : 0);
        EXPECT_EQ(window.log, c.reached);
        EXPECT_EQ(noticeTexts, c.noticeTexts);
        // A new window shows the messages' page with nothing selected; a
        // built one answers for itself.
        EXPECT_EQ(list.messagesPageActive(), !c.built);
        EXPECT_EQ(list.selectedMessage(), c.built ? chosen : nullptr);
        // Asking for the list builds the window once.
        EXPECT_EQ(&list.list(), &window);
        EXPECT_EQ(made, 1);
    }
}

} // namespace
