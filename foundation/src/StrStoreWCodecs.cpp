// The character-reference, URL and backslash codecs of StrStoreW.
#include "foundation/StrStoreW.h"

#include "CodecCore.h"

namespace {

// The new text sits in a std::u16string of its own, so the methods below can take the string they
// write to as their source.
void assignText(StrStoreW &s, const std::u16string &text)
{
    s.setStringAndStringLength(text.data(), static_cast<int>(text.size()));
}

} // namespace

int StrStoreW::decodeCharacterReferences(ReferenceCallback callback, void *userData, int flags)
{
    std::u16string out;
    bool changed = false;
    const int result = vandrel::detail::decodeReferences(view(), out, changed, callback, userData, flags);
    // When nothing was decoded the string keeps its buffer, and pointers into it stay valid.
    if (changed)
        assignText(*this, out);
    return result;
}

StrStoreW &StrStoreW::escapeHtmlSpecials(const StrStoreW &source, int *count, int flags)
{
    assignText(*this, vandrel::detail::escapeHtml(source.view(), count, flags));
    return *this;
}

StrStoreW &StrStoreW::toNumericReferences(const StrStoreW &source, int *count, int flags)
{
    assignText(*this, vandrel::detail::numericReferences(source.view(), count, flags));
    return *this;
}

StrStoreW &StrStoreW::urlEncode(const char16_t *source, int flags)
{
    // A null source is encoded as empty text, which leaves this string empty.
    assignText(*this, vandrel::detail::urlEncodeText(source ? std::u16string_view(source) : std::u16string_view(), flags));
    return *this;
}

int StrStoreW::urlDecode(int flags)
{
    std::u16string out;
    bool changed = false;
    const int result = vandrel::detail::urlDecodeText(view(), out, changed, flags);
    if (changed)
        assignText(*this, out);
    return result;
}

int StrStoreW::escapeControlChars(int flags)
{
    const std::u16string out = vandrel::detail::escapeControls(view(), flags);
    // The difference in length is both the return value and the sign of a change, so an output of
    // the same length is not stored.
    const int added = static_cast<int>(out.size() - length);
    if (added)
        assignText(*this, out);
    return added;
}

int StrStoreW::unescapeBackslashes(bool quoteAndBackslashOnly)
{
    const std::u16string out = vandrel::detail::unescapeBackslashPairs(view(), quoteAndBackslashOnly);
    // Here the count runs the other way: 8 units that shrink to 6 return 2.
    const int removed = static_cast<int>(length - out.size());
    if (removed)
        assignText(*this, out);
    return removed;
}

void decodeBasicReferences(StrStoreW **target, const StrStoreW &source, int flags)
{
    if (!target)
        return;
    // Decoding is finished before *target is touched, as source may be that same string.
    const std::u16string text = vandrel::detail::decodeBasic(source.view(), flags);
    // With 0x10 the caller receives a new string and owns it. Without it the text goes into the
    // string already there, and a null *target stays null.
    if (flags & 0x10) {
        *target = new StrStoreW(text.c_str(), StrStoreW::ExactCapacity);
        return;
    }
    if (*target)
        assignText(**target, text);
}
