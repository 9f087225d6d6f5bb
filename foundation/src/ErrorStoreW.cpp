/*
 * Keeps one current error as a number and a text and renders it as a line. setError replaces the
 * record; addError first renders what is there through formatErrorText, joins the new text behind
 * "; " and stores the whole through setError under the new number. With KeepFirstError set, a
 * nonzero number already stored blocks both.
 */
#include "foundation/ErrorStoreW.h"

#include <charconv>

namespace {

constexpr const char16_t *kNoErrorText = u"(no error text)";

void appendNumber(StrStoreW &out, int64_t value)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char *p = digits; p != end; ++p)
        out.appendChar(char16_t(*p));
}

StrStoreW *copyOf(const StrStoreW *source)
{
    return source ? new StrStoreW(*source) : nullptr;
}

} // namespace

ErrorStoreW::ErrorStoreW(int initialFlags) : flags(uint32_t(initialFlags)) {}

ErrorStoreW::ErrorStoreW(const ErrorStoreW &other) : flags(other.flags)
{
    *this = other;
}

ErrorStoreW::~ErrorStoreW()
{
    delete text;
    delete text2;
}

// The flags stay those of the target; only the copy constructor takes them over.
ErrorStoreW &ErrorStoreW::operator=(const ErrorStoreW &other)
{
    if (&other == this)
        return *this;
    // Both copies exist before an old text is freed, so an allocation that throws leaves the
    // target as it was.
    StrStoreW *newText = copyOf(other.text);
    StrStoreW *newText2 = nullptr;
    try {
        newText2 = copyOf(other.text2);
    } catch (...) {
        delete newText;
        throw;
    }
    delete text;
    delete text2;
    text = newText;
    text2 = newText2;
    code = other.code;
    isSet = code != 0;
    return *this;
}

int ErrorStoreW::addError(const ErrorStoreW &other)
{
    if (!other.isSet)
        return 0;
    return addError(other.code, other.text ? other.text->text() : kNoErrorText);
}

int ErrorStoreW::setError(int newCode, const char16_t *newText, const char16_t *firstText,
                          const char16_t *secondText, int firstNumber, int secondNumber)
{
    // A dropped error gives 1 just like a stored one, so the result doesn't tell them apart.
    if ((flags & KeepFirstError) && code != 0)
        return 1;
    if (!text)
        text = new StrStoreW();
    code = newCode;
    isSet = code != 0;
    // Without arguments the text is stored as it stands, so a "%d" in it survives literally.
    if (!firstText && !secondText && firstNumber == 0 && secondNumber == 0) {
        text->setString(newText);
        return 1;
    }
    // Fill the placeholders with our own scanner: the texts are inserted as
    // they are and never read as templates.
    StrStoreW filled;
    // Texts and numbers are counted apart, and placeholders past the second repeat the second
    // argument: "%s: %d of %d" with "a", 3 and 7 gives "a: 3 of 7".
    int textIndex = 0, numberIndex = 0;
    const char16_t *p = newText ? newText : u"";
    while (*p) {
        if (p[0] == u'%' && p[1] == u's') {
            const char16_t *arg = textIndex++ == 0 ? firstText : secondText;
            filled.append(arg ? arg : u"");
            p += 2;
        } else if (p[0] == u'%' && p[1] == u'd') {
            appendNumber(filled, numberIndex++ == 0 ? firstNumber : secondNumber);
            p += 2;
        } else {
            filled.appendChar(*p++);
        }
    }
    text->setStringAndStringLength(filled.buffer, int(filled.length));
    return 1;
}

int ErrorStoreW::addError(int newCode, const char16_t *newText)
{
    if (!newText || !*newText)
        newText = kNoErrorText;
    // Adding 7 "b" to a record of 5 "a" stores number 7 with the text "5: a; b".
    StrStoreW combined;
    if (isSet)
        formatErrorText(combined);
    if (combined.length)
        combined.append(u"; ");
    combined.append(newText);
    return setError(newCode, combined.buffer);
}

void ErrorStoreW::formatErrorText(StrStoreW &out) const
{
    if (text) {
        // A negative number is left out of the line, and the text stands alone.
        if (code >= 0) {
            appendNumber(out, code);
            out.append(u": ");
        }
        out.append(text->buffer, int(text->length), false);
        return;
    }
    if (code < 0) {
        out.append(kNoErrorText);
        return;
    }
    appendNumber(out, code);
    out.append(u": ");
    out.append(kNoErrorText);
}

StrStoreW &ErrorStoreW::getErrorText(StrStoreW &out) const
{
    out.clear();
    formatErrorText(out);
    return out;
}
