/*
 * Builds a tree of XML nodes from the text under a FileStoreW cursor. readNodeHead consumes one
 * item, and its code tells loadNodeTree whether that node is finished, opens a level, or was
 * really an end tag or the end of the text. loadNodeTree keeps open tags on its own stack and
 * hands finished nodes to their parents, merging error records when a child fails. A node's type
 * selects its payload, so the type is set before text or attributes are filled in. Each node owns
 * its children, payload and error record.
 */
#include "foundation/QVNodeClassW.h"

#include "foundation/FileLoader.h"
#include "foundation/TextUnits.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The value lies outside the 0, 1, 2 and negative codes that readNodeHead also returns.
// loadNodeTree acts on it and never returns it.
constexpr int kOpenTag = 100; // a start tag whose children follow

std::u16string decimal(long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so 24 always suffice. to_chars
    // writes no terminator, which is why the string is built from the range up to res.ptr.
    char digits[24];
    auto res = std::to_chars(digits, digits + sizeof digits, value);
    return std::u16string(digits, res.ptr);
}

// Maps null to an empty view, so a missing tag name can be compared or put into a message without
// a check.
std::u16string_view viewOf(const StrStoreW *s) { return s ? s->view() : std::u16string_view(); }

// The namespace name of an attribute's value: decoded when it holds "&".
const StrStoreW *namespaceValue(QVNodeAttributeStoreW &attribute)
{
    // A decoded value wins over the written one and is reused, so an attribute is decoded here at
    // most once. The attribute keeps ownership of the returned string.
    if (attribute.decodedValue)
        return attribute.decodedValue;
    if (!attribute.writtenValue)
        return nullptr;
    if (attribute.writtenValue->view().find(u'&') != std::u16string_view::npos) {
        // Decoding works on a copy, so writtenValue keeps the text as it was given.
        attribute.decodedValue = new StrStoreW(*attribute.writtenValue);
        // Numeric references and the five XML names only.
        attribute.decodedValue->decodeCharacterReferences(nullptr, nullptr, 0x20);
        return attribute.decodedValue;
    }
    attribute.valueIsPlain = true;
    return attribute.writtenValue;
}

} // namespace

QVNodeAttributeStoreW::~QVNodeAttributeStoreW()
{
    delete decodedValue;
    delete writtenValue;
}

QVNodeClassW::~QVNodeClassW()
{
    // Take the descendants out level by level, so that deleting a node never
    // recurses into its children.
    std::vector<QVNodeClassW *> pending;
    // Moves a node's children to pending and empties its array. The slots must be cleared, or a
    // child could be deleted through the array as well as through pending.
    auto detach = [&pending](QVNodeClassW *node) {
        if (!node->children)
            return;
        for (uint32_t i = 0; i < node->children->count; ++i) {
            if (QVNodeClassW *c = node->children->slotArray[i]) {
                pending.push_back(c);
                node->children->slotArray[i] = nullptr;
            }
        }
        node->children->count = 0;
    };
    detach(this);
    while (!pending.empty()) {
        QVNodeClassW *node = pending.back();
        pending.pop_back();
        // This has to come before the delete: the node's own destructor then finds no children and
        // goes no deeper. In a chain of 10,000 nested tags, pending holds one node at a time and
        // at most two of these destructors are active.
        detach(node);
        delete node;
    }
    delete children;
    freePayload();
    delete errors;
}

const StrStoreW *QVNodeClassW::tagName() const
{
    const QVNodeStuff_Tag *t = tag();
    return t ? t->nameRecord : nullptr;
}

void QVNodeClassW::freePayload()
{
    // payload is untyped, so type alone selects the right delete. It must still describe the
    // payload held now, which is why setNodeType calls this before storing the new type.
    switch (type) {
    case TextOne: delete static_cast<QVNodeStuff_Text_One *>(payload); break;
    case TextMulti: delete static_cast<QVNodeStuff_Text_Multi *>(payload); break;
    case Tag: delete static_cast<QVNodeStuff_Tag *>(payload); break;
    default: break;
    }
    payload = nullptr;
}

void QVNodeClassW::setNodeType(int newType)
{
    // The old payload goes even when the type stays the same, so pointers into earlier text or
    // attributes become invalid.
    freePayload();
    type = newType;
    isTag = newType == Tag;
    switch (newType) {
    case TextOne: payload = new QVNodeStuff_Text_One; break;
    case TextMulti: {
        auto *multi = new QVNodeStuff_Text_Multi;
        // The store is created here because the readers fill it directly; for TextOne the caller
        // allocates the string.
        multi->text = new FileStoreW;
        payload = multi;
        break;
    }
    case Tag: payload = new QVNodeStuff_Tag; break;
    default: break;
    }
}

// nameKind 0 takes name as terminated text, 1 and 2 as a StrStoreW. In flags, 1 means no value, 2
// or 4 means value is a StrStoreW rather than terminated text, and 8 files the copy as already
// decoded. The casts rely on these matching the pointers passed.
void QVNodeClassW::addAttribute(const void *name, int nameKind, const void *value, int flags)
{
    if (type != Tag)
        setNodeType(Tag);
    QVNodeStuff_Tag *t = tag();
    auto *record = new QVNodeAttributeStoreW;
    if (nameKind == 0 && name)
        record->setString(static_cast<const char16_t *>(name));
    else if ((nameKind == 1 || nameKind == 2) && name)
        record->setStringAndStringLength(static_cast<const StrStoreW *>(name)->text(),
                                         static_cast<int>(static_cast<const StrStoreW *>(name)->length));
    // A null value is recorded as no value, whereas an empty text still gets a stored copy.
    if (!value)
        flags |= 1;
    if (!(flags & 1)) {
        const bool fromStore = (flags & 2) || (flags & 4);
        StrStoreW *copy = fromStore ? new StrStoreW(*static_cast<const StrStoreW *>(value))
                                    : new StrStoreW(static_cast<const char16_t *>(value));
        if (flags & 8)
            record->decodedValue = copy;
        else
            record->writtenValue = copy;
    }
    record->noValue = (flags & 1) != 0;
    const int at = t->attributes.addPointer(record);
    // The first record is the tag's own name, so its attributes follow from position 1.
    if (at == 0)
        t->nameRecord = record;

    // Namespace declarations: "xmlns" (default) and "xmlns:" + a prefix.
    const std::u16string_view n = record->view();
    if (n.empty() || n[0] != u'x' || n.size() < 5 || compareNoCaseN(n.data(), u"xmlns", 5) != 0)
        return;
    // Besides xmlns itself, a colon and at least one more unit are needed: xmlns:a has 7 units and
    // gives the prefix a, while xmlnsa and a bare xmlns: are ordinary attributes.
    if (n.size() != 5 && !(n.size() > 6 && n[5] == u':'))
        return;
    auto *ns = new QVNodeNamespaceW;
    // This points at the record instead of copying it, so the record must live as long as the
    // namespace entry is used.
    ns->attribute = record;
    if (n.size() > 6)
        ns->prefix.setStringAndStringLength(n.data() + 6, static_cast<int>(n.size() - 6));
    else
        ns->prefix.setString(u"");
    const StrStoreW *v = namespaceValue(*record);
    ns->namespaceName.setStringAndStringLength(v ? v->text() : u"", v ? static_cast<int>(v->length) : 0);
    t->namespaces.addPointer(ns);
}

// Merges a child's errors into this node's record; a record still empty
// simply takes the child's over (the same text and code, without a copy).
static void takeErrors(QVNodeClassW &node, QVNodeClassW &child)
{
    if (!node.errors && child.errors && child.errors->isSet && child.errors->text && child.errors->text->length) {
        node.errors = child.errors;
        node.errors->flags = 0;
        // Ownership has moved to the parent; clearing the pointer keeps the child's destructor
        // from deleting the record.
        child.errors = nullptr;
        return;
    }
    node.addErrors(child.errors);
}

void QVNodeClassW::appendChild(QVNodeClassW *child)
{
    // The array is created with the first child, so a leaf has none and users of children must
    // test for null.
    if (!children)
        children = new PointerArrayManagerT<QVNodeClassW>(true);
    child->parent = this;
    // removeChild uses this index to find the slot again. The child must not already belong to
    // another node, as both would delete it.
    child->index = children->addPointer(child);
}

QVNodeClassW *QVNodeClassW::addChild(const char16_t *name, int flags)
{
    // Flag 1 reuses a direct child of exactly this name. Without a name it has no effect, and the
    // new child gets its type later.
    if ((flags & 1) && name) {
        if (QVNodeClassW *existing = findChildTag(name, true))
            return existing;
    }
    auto *child = new QVNodeClassW;
    appendChild(child);
    if (name)
        child->addAttribute(name, 0, nullptr, 1);
    return child;
}

void QVNodeClassW::removeChild(QVNodeClassW *child)
{
    if (!children || !child)
        return;
    // The remembered index is checked against the slot, and a search follows only when the two
    // disagree.
    int at = child->index;
    if (at < 0 || static_cast<uint32_t>(at) >= children->count || children->at(static_cast<uint32_t>(at)) != child)
        at = children->indexOf(child);
    if (at < 0)
        return;
    children->removeAt(static_cast<unsigned>(at));
    // Later siblings have moved down by one. Removing slot 1 of 4 renumbers the former slots 2 and
    // 3 to 1 and 2.
    for (uint32_t i = static_cast<uint32_t>(at); i < children->count; ++i)
        if (QVNodeClassW *c = children->at(i))
            c->index = static_cast<int>(i);
}

// Searches direct children only and returns the first match. Nodes other than tags are skipped,
// and a tag without a name compares as empty text.
QVNodeClassW *QVNodeClassW::findChildTag(const char16_t *name, bool caseSensitive) const
{
    if (!name || !children)
        return nullptr;
    try {
        for (uint32_t i = 0; i < children->count; ++i) {
            QVNodeClassW *c = children->at(i);
            if (!c || c->type != Tag)
                continue;
            const char16_t *tagText = c->tagName() ? c->tagName()->text() : u"";
            if (caseSensitive ? compareUnits(tagText, name) == 0 : compareNoCase(tagText, name) == 0)
                return c;
        }
    } catch (const Exception &e) {
        // The new exception is a plain Exception, so the class name of the caught one survives
        // only in the text.
        std::u16string text = u"2011041294: ";
        text += e.className();
        text += u": ";
        text += e.message();
        throw Exception(std::move(text));
    }
    return nullptr;
}

// A record stops growing its text beyond this many units (the code still
// follows the latest error), so a file broken at every one of thousands of
// nesting levels cannot make each level copy an ever longer text.
constexpr uint32_t kErrorTextLimit = 16384;

void QVNodeClassW::addError(int identifier, const char16_t *text)
{
    if (!errors)
        errors = new ErrorStoreW(0);
    // The test precedes the addition, so one message may carry the text past the limit. After that
    // only the code and isSet change.
    if (errors->text && errors->text->length > kErrorTextLimit) {
        errors->code = identifier;
        errors->isSet = identifier != 0;
        return;
    }
    errors->addError(identifier, text);
}

void QVNodeClassW::addErrors(const ErrorStoreW *other)
{
    if (!other || !other->isSet)
        return;
    if (!errors)
        errors = new ErrorStoreW(0);
    if (errors->text && errors->text->length > kErrorTextLimit) {
        errors->code = other->code;
        errors->isSet = true;
        return;
    }
    errors->addError(*other);
}

int QVNodeClassW::readSpecial(FileStoreW &text, const char16_t *end, int identifier, const char16_t *message,
                              int failure)
{
    if (text.lineHasStringAhead(end, 1)) {
        // The line may hold NUL units: measure it by its length, not its NUL.
        const StrStoreW *line = text.at(static_cast<uint32_t>(text.cursor.line - 1));
        // Columns count from 1, and zero or less means the line start. With the cursor at column 5
        // of "abcd x ]]>", at is 4, the end mark is found at 7 and k is 3: the node gets " x " and
        // the cursor moves to offset 10.
        const size_t at = text.cursor.column <= 0 ? 0 : static_cast<size_t>(text.cursor.column - 1);
        const char16_t *from = line->text() + at;
        const size_t k = line->view().find(std::u16string_view(end), at + 1) - at;
        setNodeType(TextOne);
        textOne()->text = new StrStoreW(0, k + 1);
        textOne()->text->setStringAndStringLength(from, static_cast<int>(k));
        text.moveCursorTo(from + k + std::char_traits<char16_t>::length(end));
        return 0;
    }
    // The end mark is not ahead on this line, so reading continues over the following lines.
    // Result -3 is reported under the caller's code and message.
    setNodeType(TextMulti);
    if (text.readUntilString(textMulti()->text, end, 1) == -3) {
        addError(identifier, message);
        return failure;
    }
    return 0;
}

// Reads one item without descending into it. Returns 0 for a finished node, 1 when an end tag
// comes next, 2 at the end of the text, kOpenTag when children follow, and a negative code on
// failure.
int QVNodeClassW::readNodeHead(FileStoreW &text, int flags)
{
    delete errors;
    errors = nullptr;
    // Flag 1 is for the first item of a document only, since it rewinds the cursor. The XML
    // declaration is read and dropped; a missing end gives -4 without an error record.
    if (flags & 1) {
        text.cursor.line = 1;
        text.cursor.column = -1;
        text.skipWhiteSpace();
        if (text.matchAtCursor(u"<?xml", 0)) {
            StrStoreW declaration;
            if (text.readThroughString(declaration, u"?>", 1) != 1)
                return -4;
            text.skipWhiteSpace();
        }
    }
    if (text.atEnd())
        return 2;
    if (text.matchAtCursor(u"<!--", 2)) {
        contentFlags = Comment;
        return readSpecial(text, u"-->", 2004120900, u"QVNodeClassW::loadNodeTree(): missing '-->' after '<!--'", -8);
    }
    if (text.matchAtCursor(u"<![CDATA[", 2)) {
        contentFlags = CData;
        return readSpecial(text, u"]]>", 2004120901,
                           u"QVNodeClassW::loadNodeTree(): missing ']]>' after '<![CDATA['", -9);
    }
    if (text.peekChar() != u'<') {
        // Flag 4 drops text between tags. It must still be consumed to reach the next tag, and
        // DroppedText tells the loaders to discard the node.
        const bool keep = !(flags & 4);
        if (text.peekChar() != 0 && text.lineHasCharAhead(u'<', 1)) {
            StrStoreW part;
            text.readToCharInLine(&part, u'<', 1);
            if (keep) {
                // Decoding follows the cut at '<', so a reference that stands for this character
                // cannot end the text early.
                part.decodeCharacterReferences(nullptr, nullptr, 1);
                setNodeType(TextOne);
                textOne()->text = new StrStoreW(part, StrStoreW::ExactCapacity);
            } else {
                setNodeType(DroppedText);
            }
        } else if (keep) {
            setNodeType(TextMulti);
            text.readUntilChar(textMulti()->text, u'<', 9);
        } else {
            setNodeType(DroppedText);
            text.readUntilChar(nullptr, u'<', 9);
        }
        return 0;
    }
    // The end tag is left unread because it belongs to the enclosing node, whose name loadNodeTree
    // checks against it.
    if (text.nextCharAfter(1) == u'/')
        return 1;

    StrStoreW token;
    text.readToken(token, 0); // "<"
    text.readToken(token, 1); // the name
    addAttribute(&token, 2, nullptr, 1);
    for (;;) {
        text.readToken(token, 1);
        if (token.view() == u"/") {
            // A missing '>' is recorded on this node, but the result stays 0, so the tag counts as
            // finished and loading goes on.
            text.readToken(token, 0);
            if (token.view() != u">")
                addError(2004120703, (u"QVNodeClassW::loadNodeTree(): missing '>' after '/' near/on line " +
                                      decimal(text.cursor.line)).c_str());
            return 0;
        }
        if (token.view() == u">")
            return kOpenTag;
        // token is overwritten by the next read, so the name has to be copied first.
        StrStoreW attributeName(token);
        text.readToken(token, 0);
        if (token.view() != u"=") {
            std::u16string message = u"QVNodeClassW::loadNodeTree(): missing '=' for attribute \"";
            message += attributeName.view();
            message += u"\" for tag \"";
            message += viewOf(tagName());
            message += u"\" near/on line " + decimal(text.cursor.line);
            addError(2004120705, message.c_str());
            return -7;
        }
        text.readToken(token, 0);
        addAttribute(&attributeName, 2, &token, 2);
    }
}

int QVNodeClassW::loadNodeTree(FileStoreW &text, int flags)
{
    if (flags & 2)
        return loadNodeTreeAsChildren(text, flags);
    const int head = readNodeHead(text, flags);
    if (head != kOpenTag)
        return head;

    // The children of open tags, read with an explicit stack: a deeply
    // nested file never deepens the call stack.
    const int childFlags = flags & ~3;
    // This node is at the bottom and the innermost open tag on top. The children's flags lack 1,
    // which would rewind the cursor.
    std::vector<QVNodeClassW *> open{this};
    for (;;) {
        auto *child = new QVNodeClassW;
        // Take a tag a holding one empty tag b. b returns 0 and joins a; the next child meets the
        // end tag and returns 1, so it is deleted, a is popped and 0 is returned.
        int result = child->readNodeHead(text, childFlags);
        if (result == kOpenTag) {
            open.push_back(child);
            continue;
        }
        // Hand the finished child to its parent; a parent whose children
        // have ended is in turn a finished child of the node above it.
        for (;;) {
            QVNodeClassW *node = open.back();
            bool ended = true;
            int nodeResult = 0;
            if (child->type == DroppedText) {
                delete child;
                ended = false;
            } else if (result == 0) {
                node->appendChild(child);
                ended = false;
            } else if (result == 1) {
                takeErrors(*node, *child);
                delete child;
                StrStoreW token;
                text.readToken(token, 0);
                if (token.view() != u"<") {
                    node->addError(2002071600,
                                   u"QVNodeClassW::loadNodeTree(): '<' for end tag not found where expected");
                } else {
                    text.readToken(token, 0);
                    if (token.view() != u"/") {
                        node->addError(2002071601,
                                       u"QVNodeClassW::loadNodeTree(): '/' for end tag not found where expected");
                    } else {
                        text.readToken(token, 1);
                        // Names must match unit for unit, including case. If b is left unclosed
                        // inside a, the end tag of a reaches b first: b ends with -3 and a then
                        // with -2.
                        if (node->isTag && token.view() == viewOf(node->tagName())) {
                            text.readToken(token, 0);
                            if (token.view() != u">")
                                node->addError(2002071603, u"QVNodeClassW::loadNodeTree(): '>' for end tag not "
                                                           u"found where expected");
                        } else {
                            std::u16string message =
                                u"QVNodeClassW::loadNodeTree(): found misplaced end tag for \"";
                            message += token.view();
                            message += u"\" near/on line " + decimal(text.cursor.line) + u" - end tag for \"";
                            message += viewOf(node->tagName());
                            message += u"\" should come first";
                            node->addError(2002071602, message.c_str());
                        }
                    }
                }
                nodeResult = (node->errors && node->errors->isSet) ? -3 : 0;
            } else if (result == 2) {
                takeErrors(*node, *child);
                delete child;
                std::u16string message = u"QVNodeClassW::loadNodeTree(): ran into end of file before end tag for \"";
                message += viewOf(node->tagName());
                message += u"\".";
                node->addError(2004120704, message.c_str());
                nodeResult = -6;
            } else {
                takeErrors(*node, *child);
                // A failed child that already holds children is kept, so what was read below it
                // survives. The -2 makes this node fail in its own parent too, so one failure
                // closes every open tag and ends the load.
                if (child->children && child->children->count > 0)
                    node->appendChild(child);
                else
                    delete child;
                node->addError(2002071604, u"QVNodeClassW::loadNodeTree(): failed for a child node");
                nodeResult = -2;
            }
            if (!ended)
                break;
            open.pop_back();
            if (open.empty())
                return nodeResult;
            // The closed node now plays the part of the child, with its own result, for the node
            // above it.
            child = node;
            result = nodeResult;
        }
    }
}

int QVNodeClassW::loadNodeTreeAsChildren(FileStoreW &text, int flags)
{
    // Flag 2 must go, or the child would call this function in turn and never read a node.
    flags &= ~2;
    int result = 0;
    for (;;) {
        // The child joins before it is known whether another node follows, so it is taken out
        // again when nothing usable was read.
        QVNodeClassW *child = addChild(nullptr, 0);
        result = child->loadNodeTree(text, flags);
        // Kept for the second pass, flag 1 would rewind the cursor and read the first node again.
        flags &= ~1;
        const bool dropped = child->type == DroppedText;
        if (result == 0) {
            if (dropped)
                removeChild(child);
            continue;
        }
        // Result 2 is the normal end and no error, whereas an end tag with nothing open is one.
        // Nodes loaded before a failure stay.
        if (result < 0 || result == 1) {
            takeErrors(*this, *child);
            addError(2004120702, u"loadNodeTreeAsChildren(): error loading child");
        }
        if (result < 0 || result == 1 || result == 2 || dropped)
            removeChild(child);
        return result;
    }
}

int QVNodeClassW::loadNodeTreeFromFile(const char16_t *fileName, int flags)
{
    FileStoreW file;
    // -100 differs from the codes of loadNodeTree, so a caller can tell an unloaded file from
    // malformed text.
    if (loadFileEx(file, fileName, "rb", -1, 4) != 1)
        return -100;
    return loadNodeTree(file, flags | 1);
}
