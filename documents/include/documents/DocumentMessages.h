// A document's validation messages: read from an engine result, marked in
// the editor so that they follow edits, coloured line kinds, sorting and the
// text copied to the clipboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class fileinfoclass;

// One message of a result. Line and character are 1-based; character and
// length count UTF-16 units.
class msginfoclass {
public:
    int number = 0;
    fileinfoclass *owner = nullptr;
    int type = 0;      // 1 error, 2 warning, 3 and 4 the two other kinds
    int line = 0;
    int character = 0;
    int length = 0;
    int category = 0;  // 0x1 style, 0x2 accessibility
    std::u16string text;
    std::u16string typeLabel;
    bool loaded = false;
    int imageIndex = -1;
    std::u16string lineText;
    int markNumber = -1;
};

// How the messages of a result are read (the engine's calls, or a test's).
class ResultReader {
public:
    virtual ~ResultReader() = default;
    virtual int messageCount(int resultHandle) = 0;                        // id 6003
    virtual int messageInteger(int resultHandle, int id, int number) = 0;  // 15000-15003, 15013
    virtual std::u16string messageText(int resultHandle, int number) = 0;  // 12001
    virtual std::u16string typeLabel(int resultHandle, int type) = 0;      // 27000
    virtual void setMessageLine(int resultHandle, int number, int line) = 0; // 15001
    // A count of the result (6000 errors, 6001 warnings, 6003 messages).
    virtual int resultInteger(int /*resultHandle*/, int /*id*/) { return 0; }
    // The result's information flag word (3002).
    virtual uint32_t resultFlags(int /*resultHandle*/) { return 0; }
    // Frees a result handle the document no longer needs.
    virtual void freeHandle(int /*resultHandle*/) {}
};

// Reads results through the bound validator engine (nothing while it is not
// bound).
ResultReader &engineResultReader();

// The list of a document: records, counters [total, errors, warnings] and
// whether it matches the current result.
struct MessageList {
    std::vector<std::unique_ptr<msginfoclass>> items;
    std::vector<int> counters{0};
    bool loaded = true;
};

namespace documents {

// Line-highlighting bits of the editor option word Flags40.
constexpr uint32_t kLineHighlighting = 0x20000000;
constexpr uint32_t kErrorLines = 0x1000000;
constexpr uint32_t kWarningLines = 0x2000000;
constexpr uint32_t kMessageLines = 0x100000;

// Reads the messages of doc's result (3 already loaded, 4 no result, 0 read).
int loadMessages(fileinfoclass &doc, MessageList &list, ResultReader &reader, uint32_t flags40);
// One marker per message at its line and character ("mark" + n).
int setMessageMarks(fileinfoclass &doc, MessageList &list);
// Rebuilds the line kinds (3 when the messages are not loaded).
int applyLineMarks(fileinfoclass &doc, const MessageList &list, uint32_t flags40);
// 1-based line of marker "mark" + number, -1 when there is none.
int getMarkLine(const fileinfoclass &doc, int markNumber);
// Moves messages to the lines their markers now have; true when any moved.
bool updateMessageLines(fileinfoclass &doc, MessageList &list, ResultReader &reader, uint32_t flags40);
// The caret position (UTF-16 offset) of a message, -1 when it has no marker.
int messagePosition(const fileinfoclass &doc, const msginfoclass &message);

// "1. Error in line 12 at character 5: x" and two line feeds (one for a
// negative index).
std::u16string formatMessageLine(const msginfoclass *message, int index);
// The clipboard text of every message, lines joined with CR LF.
std::u16string exportMessages(const fileinfoclass &doc, const MessageList &list, const std::u16string &homePage);

// Sort order bits: 0x1 ascending, 0x2 type, 0x8 line, 0x10 text, 0x4 on.
int nextSortOrder(int order, int column);
int compareMessages(const msginfoclass &a, const msginfoclass &b, int order);

} // namespace documents
