// ErrorStoreW: the error record that file, loader and markup operations fill
// when they fail, read by their callers as one line of text.
//
// Text form: "<code>: <text>" for a code >= 0, the text alone for a negative
// code; without a text "(no error text)" or "<code>: (no error text)".
#pragma once

#include "foundation/StrStoreW.h"

#include <cstdint>

class ErrorStoreW {
public:
    StrStoreW *text = nullptr;   // owned, null until the first error
    StrStoreW *text2 = nullptr;  // owned; copied and freed with the record
    int32_t code = 0;            // 0: no error
    uint32_t flags = 0;          // bit 0: keep the first error
    bool isSet = false;          // code != 0

    static constexpr uint32_t KeepFirstError = 1;

    explicit ErrorStoreW(int flags = 0);
    ErrorStoreW(const ErrorStoreW &other);
    ~ErrorStoreW();

    ErrorStoreW &operator=(const ErrorStoreW &other);

    // When other is set: addError(other.code, other's text or "(no error text)").
    int addError(const ErrorStoreW &other);
    // Records an error; returns 1. Without arguments (null, null, 0, 0) the
    // text is stored as it stands, "%" included. Otherwise "%s" and "%d" in
    // text are filled in order with firstText, firstNumber, secondText and
    // secondNumber; the argument texts are inserted as they are.
    int setError(int code, const char16_t *text, const char16_t *firstText = nullptr,
                 const char16_t *secondText = nullptr, int firstNumber = 0, int secondNumber = 0);
    // The current text form, "; " and text (empty: "(no error text)").
    int addError(int code, const char16_t *text);
    // Appends the text form to out.
    void formatErrorText(StrStoreW &out) const;
    // out becomes the text form; returns out.
    StrStoreW &getErrorText(StrStoreW &out) const;
};
