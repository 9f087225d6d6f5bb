// A small tree of markup nodes (tags with attributes and namespaces, text,
// comments, CDATA sections) and its forgiving loader for the program's
// configuration files. The loader fetches nothing, reads no DTD and knows
// only the fixed named references; white space between tags is kept as text.
#pragma once

#include "foundation/ErrorStoreW.h"
#include "foundation/FileStoreW.h"
#include "foundation/PointerArrayManagerT.h"
#include "foundation/StrStoreW.h"

class QVNodeClassW;

// An attribute: the text is its name.
class QVNodeAttributeStoreW : public StrStoreW {
public:
    bool noValue = false;               // given without a value (always so for a tag's name)
    StrStoreW *decodedValue = nullptr;  // references decoded, or null
    StrStoreW *writtenValue = nullptr;  // as written, or null
    bool valueIsPlain = false;          // the written value holds no "&" and serves as decoded

    QVNodeAttributeStoreW() = default;
    ~QVNodeAttributeStoreW();
    QVNodeAttributeStoreW(const QVNodeAttributeStoreW &) = delete;
    QVNodeAttributeStoreW &operator=(const QVNodeAttributeStoreW &) = delete;
};

class QVNodeNamespaceW {
public:
    QVNodeAttributeStoreW *attribute = nullptr; // the declaring attribute (owned by the tag)
    StrStoreW prefix;                           // empty for the default namespace
    StrStoreW namespaceName;
};

struct QVNodeStuff_Text_One {
    StrStoreW *text = nullptr; // owned
    ~QVNodeStuff_Text_One() { delete text; }
};

struct QVNodeStuff_Text_Multi {
    FileStoreW *text = nullptr; // owned; one line per source line
    ~QVNodeStuff_Text_Multi() { delete text; }
};

struct QVNodeStuff_Tag {
    PointerArrayManagerT<QVNodeAttributeStoreW> attributes{true}; // entry 0: the tag's name
    PointerArrayManagerT<QVNodeNamespaceW> namespaces{true};
    QVNodeAttributeStoreW *nameRecord = nullptr;
};

class QVNodeClassW {
public:
    enum NodeType { Untyped = 0, TextOne = 1, TextMulti = 2, Tag = 3, DroppedText = 4 };
    enum ContentFlags { Comment = 2, CData = 4 };

    bool isTag = false;
    int type = Untyped;
    int contentFlags = 0;
    PointerArrayManagerT<QVNodeClassW> *children = nullptr; // owning, made with the first child
    QVNodeClassW *parent = nullptr;
    int index = -1;
    void *payload = nullptr; // QVNodeStuff_Text_One, _Text_Multi or _Tag by type
    ErrorStoreW *errors = nullptr;

    QVNodeClassW() = default;
    // Frees the whole subtree without recursion, however deep it is.
    ~QVNodeClassW();
    QVNodeClassW(const QVNodeClassW &) = delete;
    QVNodeClassW &operator=(const QVNodeClassW &) = delete;

    QVNodeStuff_Text_One *textOne() const { return type == TextOne ? static_cast<QVNodeStuff_Text_One *>(payload) : nullptr; }
    QVNodeStuff_Text_Multi *textMulti() const { return type == TextMulti ? static_cast<QVNodeStuff_Text_Multi *>(payload) : nullptr; }
    QVNodeStuff_Tag *tag() const { return type == Tag ? static_cast<QVNodeStuff_Tag *>(payload) : nullptr; }
    // The tag's name, or null for other nodes.
    const StrStoreW *tagName() const;

    void setNodeType(int newType);
    // nameKind: 0 a char16_t text, 1 or 2 a StrStoreW; value (or null) is a
    // StrStoreW with flags 2 or 4, else a char16_t text. Flags: 1 no value,
    // 8 the value is already decoded.
    void addAttribute(const void *name, int nameKind, const void *value, int flags);
    QVNodeClassW *addChild(const char16_t *name, int flags);
    void removeChild(QVNodeClassW *child);
    QVNodeClassW *findChildTag(const char16_t *name, bool caseSensitive) const;
    void addError(int identifier, const char16_t *text);
    void addErrors(const ErrorStoreW *other);

    // Flags: 1 start at the top of the text, 2 read all top-level nodes as
    // children, 4 drop text nodes. Results: 2 end of text, 1 an end tag
    // follows, 0 read, negative on errors (see the error identifiers).
    int loadNodeTree(FileStoreW &text, int flags);
    int loadNodeTreeAsChildren(FileStoreW &text, int flags);
    // -100 when the file cannot be loaded.
    int loadNodeTreeFromFile(const char16_t *fileName, int flags);

private:
    int readNodeHead(FileStoreW &text, int flags);
    int readSpecial(FileStoreW &text, const char16_t *end, int identifier, const char16_t *message, int failure);
    void appendChild(QVNodeClassW *child);
    void freePayload();
};
