// A validation result read from a table instead of the engine: its messages
// (type, line, character, text) and its counts of errors, warnings, messages
// and comments. Installed with fileinfoclass::setResultReader.
#pragma once

#include "documents/DocumentMessages.h"

#include <string>
#include <vector>

namespace vandrel::test {

class TableResult : public ResultReader {
public:
    struct Message {
        int type, line, character;
        std::u16string text;
    };
    std::vector<Message> messages;
    int counts[4] = {}; // 6000, 6001, 6007, 6008
    int messageCount(int) override { return int(messages.size()); }
    int messageInteger(int, int id, int number) override
    {
        const Message &m = messages.at(size_t(number - 1));
        switch (id) {
        case 15000: return m.type;
        case 15001: return m.line;
        case 15002: return m.character;
        case 15003: return 1;
        default: return 0;
        }
    }
    std::u16string messageText(int, int number) override { return messages.at(size_t(number - 1)).text; }
    std::u16string typeLabel(int, int type) override
    {
        static const char16_t *const labels[] = {u"", u"Error", u"Warning", u"Comment", u"Message"};
        return type >= 1 && type <= 4 ? labels[type] : u"";
    }
    void setMessageLine(int, int, int) override {}
    int resultInteger(int, int id) override
    {
        switch (id) {
        case 6000: return counts[0];
        case 6001: return counts[1];
        case 6007: return counts[2];
        case 6008: return counts[3];
        case 6003: return int(messages.size());
        default: return 0;
        }
    }
};

} // namespace vandrel::test
