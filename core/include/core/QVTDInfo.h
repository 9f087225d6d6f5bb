// What a message box adds to the classic arguments: custom buttons, a footer
// with an icon, expandable text, a check box, input, and texts shown for the
// next box only. Usually lives on the caller's stack for one box; the
// next-box-only flags let a caller prepare it once and show it several times.
#pragma once

#include "core/TaskBoxModel.h"
#include "foundation/StrStoreW.h"

#include <cstdint>

class Exception;
class QWidget;
class StringArrayStoreW;

class QVTDInfo {
public:
    StrStoreW instruction;                // replaces the instruction argument when not empty
    StrStoreW *verifyText = nullptr;      // the check box's text; no box while null or empty
    StrStoreW *collapseCaption = nullptr; // shows the expanded text ["More..."]
    StrStoreW *expandCaption = nullptr;   // hides it ["Less..."]
    StrStoreW *expandedText = nullptr;
    StrStoreW *footer = nullptr;
    StrStoreW *inputText = nullptr;          // an input box's text, in and out
    StringArrayStoreW *customButtons = nullptr; // made by the first addButton
    uint32_t displayFlags = vandrel::taskbox::Hyperlinks;
    int defaultButton = -1;
    int footerIcon = vandrel::taskbox::FooterNone;
    uint32_t result = 0; // bit 0: the check box was checked
    int inputType = 6;   // 6: no input
    QWidget *ownerWindow = nullptr;
    bool ownerOverride = false;

    explicit QVTDInfo(QWidget *owner = nullptr);
    ~QVTDInfo();
    QVTDInfo(const QVTDInfo &) = delete;
    QVTDInfo &operator=(const QVTDInfo &) = delete;

    // A null caption is ignored.
    void addButton(const char16_t *caption);
    // flags bit 0: for the next box only; bit 1: also turn on links (0x1).
    void setExpandedText(const char16_t *text, int flags);
    void setFooterInfo(const char16_t *text, int flags);
    void setFooterWarning(const char16_t *text, int flags);
    void setVerifyText(const char16_t *text);

    // The record as the message-box model reads it.
    vandrel::taskbox::InfoSnapshot snapshot() const;
    // Writes back what the model changed before the box was shown.
    void applyPlan(const vandrel::taskbox::Plan &plan);
};

// kind 1: the warning footer "Changes will be lost if not saved."
void addChangesLostWarning(QVTDInfo *info, int kind);

// Appends the printing error's message to text; false (with a footer on how
// to set up a printer) when there is no default printer.
bool AppendPrinterError(const Exception &error, StrStoreW &text, QVTDInfo *info);

// "Error saving <file>." with the exception's message, and a footer on what
// to check.
void buildSaveErrorText(StrStoreW &out, const StrStoreW &file, QVTDInfo *info, const Exception *error);

// The error box for an internal fault: "Vandrel error in function or function
// call for <function>(): <reason>". Returns code.
int ReportFunctionError(int code, const char16_t *function, const char16_t *reason);
// kind 1: a needed parameter was null; other kinds: an error in the error
// report itself. Returns code.
int ZNTError(int code, const char16_t *function, int kind);
