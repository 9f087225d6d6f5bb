/*
 * Holds the optional parts of a task message and builds the texts of several error messages.
 * Callers fill a QVTDInfo through its setters, snapshot copies it into plain Qt values, and
 * applyPlan writes a finished plan and its verify result back. Text slots are pointers that stay
 * null until first set, so readers here go through null-tolerant helpers. The free functions below
 * append to a message text or set the footer, and mostly accept a null info.
 */
#include "core/QVTDInfo.h"

#include "core/MessageSink.h"
#include "foundation/Exception.h"
#include "foundation/StringArrayStoreW.h"

using namespace vandrel::taskbox;

namespace {

// Takes the slot by reference so the first call can allocate it. A null text is stored as an empty
// one; the slot never returns to null.
void setText(StrStoreW *&slot, const char16_t *text)
{
    if (!slot)
        slot = new StrStoreW(text ? text : u"");
    else
        slot->setString(text ? text : u"");
}

QString textOf(const StrStoreW *text)
{
    return text ? text->toQString() : QString();
}

void emptyText(StrStoreW *text)
{
    if (text)
        text->clear();
}

} // namespace

QVTDInfo::QVTDInfo(QWidget *owner) : ownerWindow(owner) {}

// These objects are owned here. Slots never filled have to be null, which delete ignores;
// ownerWindow is not deleted.
QVTDInfo::~QVTDInfo()
{
    delete verifyText;
    delete collapseCaption;
    delete expandCaption;
    delete expandedText;
    delete footer;
    delete inputText;
    delete customButtons;
}

void QVTDInfo::addButton(const char16_t *caption)
{
    if (!caption)
        return;
    if (!customButtons)
        customButtons = new StringArrayStoreW();
    // Appended, kept when empty or equal to another, never cut.
    customButtons->addStringEx2(caption, StringArrayStoreW::WideText, nullptr, 0x20 | 0x40 | 0x200);
}

void QVTDInfo::setExpandedText(const char16_t *text, int flags)
{
    // The flag bits are only ever added: a later call with flags 0 replaces the text but keeps
    // ExpandedOnce and Hyperlinks. Hyperlinks is shared with the footer.
    setText(expandedText, text);
    if (flags & 1)
        displayFlags |= ExpandedOnce;
    if (flags & 2)
        displayFlags |= Hyperlinks;
}

void QVTDInfo::setFooterInfo(const char16_t *text, int flags)
{
    setText(footer, text);
    footerIcon = FooterInformation;
    if (flags & 1)
        displayFlags |= FooterOnce;
    if (flags & 2)
        displayFlags |= Hyperlinks;
}

void QVTDInfo::setFooterWarning(const char16_t *text, int flags)
{
    setFooterInfo(text, flags);
    // Has to follow the call above, which sets the icon to FooterInformation.
    footerIcon = FooterWarning;
}

void QVTDInfo::setVerifyText(const char16_t *text)
{
    setText(verifyText, text);
}

InfoSnapshot QVTDInfo::snapshot() const
{
    InfoSnapshot info;
    info.instruction = instruction.toQString();
    info.verifyText = textOf(verifyText);
    info.collapseCaption = textOf(collapseCaption);
    info.expandCaption = textOf(expandCaption);
    info.expandedText = textOf(expandedText);
    info.footer = textOf(footer);
    // Null entries are skipped, so the copied list closes up: A, null, B becomes A, B.
    if (customButtons)
        for (uint32_t i = 0; i < customButtons->extent(); ++i)
            if (const StringArrayStoreObject *item = customButtons->at(i))
                info.customButtons.append(item->text.toQString());
    info.displayFlags = displayFlags;
    info.defaultButton = defaultButton;
    info.footerIcon = footerIcon;
    return info;
}

void QVTDInfo::applyPlan(const Plan &plan)
{
    displayFlags = plan.displayFlags;
    defaultButton = plan.defaultButton;
    if (plan.clearInstruction)
        instruction.clear();
    if (plan.clearFooter)
        emptyText(footer);
    if (plan.clearExpandedText)
        emptyText(expandedText);
    // Only bit 0 carries the verify state and the other bits survive: 6 becomes 7 when it is set,
    // and 7 becomes 6 when it is not.
    result = plan.verifyResultBit ? (result | 1u) : (result & ~1u);
}

void addChangesLostWarning(QVTDInfo *info, int kind)
{
    if (info && kind == 1)
        info->setFooterWarning(u"Changes will be lost if not saved.", 0);
}

// Returns false only for the missing default printer message, matched as a whole but without
// regard to case, even if info is null. An empty message leaves text untouched and returns true.
bool AppendPrinterError(const Exception &error, StrStoreW &text, QVTDInfo *info)
{
    const std::u16string &message = error.message();
    if (message.empty())
        return true;
    text.append(u"\n\nError: ");
    text.append(message.c_str(), int(message.size()));
    const QString asText = QString::fromStdU16String(message);
    if (asText.compare(QLatin1String("Invalid (or not set) default system printer"), Qt::CaseInsensitive) == 0) {
        if (info)
            info->setFooterInfo(u"Please make sure that at least one printer has been added (installed) and that a "
                                u"default printer has been set.",
                                0);
        return false;
    }
    return true;
}

void buildSaveErrorText(StrStoreW &out, const StrStoreW &file, QVTDInfo *info, const Exception *error)
{
    // Replaces the old content of out before file is read, so the two must not be the same object.
    // A file a.html gives "Error saving a.html."
    out.setString(u"Error saving ");
    out.append(file.text(), int(file.length));
    out.append(u".");
    if (error && !error->message().empty()) {
        out.append(u"\n\nMore info: ");
        out.append(error->message().c_str(), int(error->message().size()));
    }
    if (info)
        info->setFooterInfo(u"Check the path, filename, and disk access rights (is the file read-only?, is it in use "
                            u"by another process?).",
                            0);
}

// Hands code back unchanged, so a caller can report and return in one statement. Null function or
// reason texts count as empty.
int ReportFunctionError(int code, const char16_t *function, const char16_t *reason)
{
    StrStoreW content(u"Vandrel error in function or function call for ");
    content.append(function ? function : u"");
    content.append(u"(): ");
    content.append(reason ? reason : u"");
    vandrel::showTaskMessage(nullptr, content.text(), u"Vandrel Error", 0x10010, u"Error in function or function call.",
                             nullptr);
    return code;
}

int ZNTError(int code, const char16_t *function, int kind)
{
    // For a kind other than 1 the message names ZNTError instead of the caller's function; code is
    // still returned.
    if (kind == 1)
        return ReportFunctionError(code, function, u"NULL passed for needed parameter");
    return ReportFunctionError(code, u"ZNTError", u"internal error in ZNTError(); an error generated another error");
}
