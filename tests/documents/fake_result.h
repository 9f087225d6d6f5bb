// An engine result held in memory, for document tests.
#pragma once

#include "documents/DocumentMessages.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Stands in for the engine's result reader: a test fills the message list and the flags, and the
// overrides answer from them for whatever handle is passed. Line writes and freed handles are only
// recorded, for the test to look at afterwards.
struct FakeMessage {
    int type, line, character, length;
    std::u16string text;
    int category = 0;
};

class FakeResult : public ResultReader {
public:
    std::vector<FakeMessage> messages;
    std::map<int, int> lineWrites;
    // A multiset, so a handle freed twice is counted twice.
    std::multiset<int> freed;
    uint32_t infoFlags = 0;

    int messageCount(int) override { return static_cast<int>(messages.size()); }
    int messageInteger(int, int id, int n) override {
        // Messages are numbered from 1: n = 1 reads messages[0], so n must lie between 1 and
        // messageCount().
        const FakeMessage &m = messages[static_cast<size_t>(n - 1)];
        switch (id) {
        case 15000: return m.type;
        case 15001: return m.line;
        case 15002: return m.character;
        case 15003: return m.length;
        case 15013: return m.category;
        default: return 0;
        }
    }
    std::u16string messageText(int, int n) override { return messages[static_cast<size_t>(n - 1)].text; }
    std::u16string typeLabel(int, int type) override {
        static const char16_t *const labels[] = {u"?", u"Error", u"Warning", u"Message", u"Comment"};
        return labels[type >= 1 && type <= 4 ? type : 0];
    }
    void setMessageLine(int, int n, int line) override { lineWrites[n] = line; }
    int resultInteger(int, int id) override {
        int count = 0;
        // Types 1, 2, 2 and 3 give 4 for id 6003, 1 for 6000 and 2 for 6001; another id gives 0.
        for (const auto &m : messages)
            count += id == 6003 || (id == 6000 && m.type == 1) || (id == 6001 && m.type == 2);
        return count;
    }
    uint32_t resultFlags(int) override { return infoFlags; }
    void freeHandle(int handle) override { freed.insert(handle); }
};
