// A document's file type, decided from its name or its text (or the
// opener's choice), and the schemes and word separators that follow from it.
#include "documents/fileinfoclass.h"

#include "DocumentSettings.h"
#include "core/MessageSink.h"
#include "documents/DocumentSchemes.h"
#include "foundation/FileStoreW.h"
#include "platform/EditDocument.h"
#include "schemes/ParserErrors.h"

#include <utility>

using namespace documents::settings;
using Entry = vandrel::schemes::parserclass;

namespace {

bool schemeErrorShown = false;

// The first failure of a run is shown; later ones are silent.
void reportSchemeError(const QString &message) {
    if (schemeErrorShown)
        return;
    // Set before the message opens, so that a failure raised while it is showing stays silent.
    schemeErrorShown = true;
    std::u16string text = u"A problem occurred assigning a color and/or syntax scheme. Are the schemes properly "
                          u"installed? Reinstalling the application may help.";
    if (!message.isEmpty())
        text += u"\n\nMore info: " + message.toStdU16String();
    vandrel::showTaskMessage(nullptr, text.c_str(), u"Vandrel: Scheme Error", 0x10010, u"Error with scheme.", nullptr);
}

// Runs a scheme change and turns its exceptions into the one message. What was changed before the
// throw stays changed, and the caller carries on after it. An exception outside these three kinds
// passes through.
template <typename Apply>
void guardScheme(Apply apply) {
    try {
        apply();
    } catch (const vandrel::schemes::ELMDEditParserError &e) {
        reportSchemeError(e.message());
    } catch (const vandrel::schemes::ELMDEditDocumentError &e) {
        reportSchemeError(e.message());
    } catch (const std::exception &e) {
        reportSchemeError(QString::fromUtf8(e.what()));
    }
}

} // namespace

namespace documents {

// Returns 10 for a name without an extension, 7 for an empty name or an unknown extension, and
// otherwise the type of the first table entry that has the extension. The entry is set to null
// first, so a caller finds null whenever nothing matched.
int getFileTypeFromName(const StrStoreW &name, const Entry **entry, unsigned flags) {
    if (entry)
        *entry = nullptr;
    if (name.length == 0)
        return 7;
    // Stop at the last separator, skip a language suffix (index.html.en).
    StrStoreW ext;
    ext.extractExtension(name, 2 | 8 | ((flags & 0x2) ? 4 : 0));
    if (ext.length == 0)
        return 10;
    if (const vandrel::schemes::ParserList *table = DocumentSchemes::fileTypeTable()) {
        for (const auto &candidate : *table) {
            if ((candidate->flags & Entry::NoExtensionLookup) || candidate->isColorScheme())
                continue;
            if (candidate->hasExtension(QStringView(ext.buffer, ext.length))) {
                if (entry)
                    *entry = candidate.get();
                return candidate->fileType;
            }
        }
    }
    return 7;
}

// Asks line by line and stops at the first line that settles whether the text is CSS. Without a
// document, or when no line decides, the default extension is used.
std::u16string saveAsExtension(const fileinfoclass *doc) {
    const int lines = doc && doc->document ? doc->document->lineCount() : 0;
    for (int i = 0; i < lines; ++i) {
        bool decided = false;
        const StrStoreW line(QString::fromStdU16String(doc->document->lineText(i)));
        const bool css = FileStoreW::looksLikeCssText(line.text(), decided, 0);
        if (decided)
            return css ? u"css" : defaultFileExtension();
    }
    return defaultFileExtension();
}

// Looks at no more than the first 25 lines. The order of the tests matters for text that fits
// several: HTML (1) wins over CSS (11), and CSS over JavaScript (13). -1 means undecided.
int sniffFileTypeFromText(const fileinfoclass *doc) {
    if (!doc || !doc->document)
        return -1;
    FileStoreW lines;
    const int count = std::min(25, doc->document->lineCount());
    for (int i = 0; i < count; ++i)
        lines.appendLine(new StrStoreW(QString::fromStdU16String(doc->document->lineText(i))));
    if (lines.looksLikeHtml())
        return 1;
    if (lines.looksLikeCss())
        return 11;
    if (lines.looksLikeJavaScript())
        return 13;
    return -1;
}

} // namespace documents

void fileinfoclass::applyMaxParseLength(unsigned f) {
    if ((f & 0x1) && document)
        DocumentSchemes::of(*document).parser().setMaxLineLengthToParse(maxLineLengthToParse());
}

// Bit 0x1 works out a type that is still 0, and bit 0x2 tries again when it is 7, since the text
// may tell more by now.
int fileinfoclass::getFileType(unsigned f) {
    if (((f & 0x1) && fileType == 0) || ((f & 0x2) && fileType == 7))
        assignScheme();
    // The forced type stands in for 7 in the answer only; fileType itself keeps the 7.
    return fileType == 7 && forcedFileType ? forcedFileType : fileType;
}

// Settles the file type, finds the table entry for it, and gives the parser the entry's names.
// Without a document nothing changes, not even the type.
void fileinfoclass::assignScheme(SchemeLoading loading) {
    if (!document)
        return;
    // A scheme left waiting by an earlier call must not be loaded over the one chosen now.
    pendingSyntaxScheme_.clear();
    applyMaxParseLength(0x1);
    const vandrel::schemes::ParserList *table = DocumentSchemes::fileTypeTable();
    const Entry *entry = nullptr;
    StrStoreW name;
    if (isFile == 1 && getName(name, 10).length > 0) {
        fileType = documents::getFileTypeFromName(path, &entry, 0);
        // A file named README gives 10 and takes the type of the configured ID, if one is found; a
        // forced type then overrides that. The entry is still null, so it is looked up by type
        // further down.
        if (fileType == 10 || fileType == 7) {
            const StrStoreW *configured = prgptr && prgptr->config ? &prgptr->config->NoExtensionFileTypeID : nullptr;
            if (configured && configured->length > 0 && table) {
                const StrStoreW id(*configured); // null-terminated copy
                if (const Entry *byName = vandrel::schemes::findParser(table, 1, 0, id.buffer))
                    fileType = byName->fileType;
            }
            if (forcedFileType)
                fileType = forcedFileType;
        }
    } else if (forcedFileType) {
        fileType = forcedFileType;
    } else {
        const int sniffed = documents::sniffFileTypeFromText(this);
        fileType = sniffed != -1 ? sniffed : 7;
        // A new document whose text tells nothing yet is coloured as the
        // type of new documents (the default extension's) from the start;
        // its type stays unknown, so its text is looked at again later.
        if (fileType == 7)
            documents::getFileTypeFromName(StrStoreW((u"new." + defaultFileExtension()).c_str()), &entry, 0);
    }
    // An entry found by extension is kept, since several entries may share one file type.
    if (!entry && table)
        entry = vandrel::schemes::findParser(table, 2, fileType, nullptr);

    DocumentSchemes &schemes = DocumentSchemes::of(*document);
    const bool highlight = entry && (editorFlags40() & kSyntaxHighlighting) && (entry->flags & Entry::Highlighting);
    guardScheme([&] {
        if (highlight) {
            // Type 8 gets the default color scheme but no syntax scheme.
            const QString syntax = entry->fileType == 8 ? QString() : entry->name;
            // Waits only if there is a scheme to load and the parser does not have it already;
            // otherwise there is nothing to put off.
            if (loading == SchemeLoading::WhenAsked && !syntax.isEmpty() &&
                schemes.parser().syntaxSchemeName() != syntax) {
                // Until then the text has no syntax scheme and is not coloured.
                schemes.parser().setSyntaxSchemeName(QString());
                schemes.parser().setColorSchemeName(QStringLiteral("default"));
                pendingSyntaxScheme_ = syntax;
                // Leaves just the lambda; the delimiters, line marks and tab below are still
                // brought up to date.
                return;
            }
            schemes.parser().setColorSchemeName(QStringLiteral("default"));
            schemes.parser().setSyntaxSchemeName(syntax);
        } else {
            schemes.parser().setSyntaxSchemeName(QString());
        }
    });
    // The delimiters follow the type even when highlighting is off or the scheme is still waiting.
    if (entry)
        schemes.delimiters = entry->delimiters;
    applyLineMarks();
    updateTab(0);
    applyMaxParseLength(0x1);
}

// Puts on the scheme that assignScheme left waiting. True means it was tried, even if it failed
// and was reported; false means nothing was waiting or the document is gone.
bool fileinfoclass::loadPendingScheme(vandrel::schemes::TLMDEditParser *loaded) {
    if (pendingSyntaxScheme_.isEmpty())
        return false;
    // Emptied before the attempt, so a scheme that fails is not tried again on the next call.
    const QString syntax = std::exchange(pendingSyntaxScheme_, QString());
    if (!document)
        return false;
    vandrel::schemes::ParserDocument &parser = DocumentSchemes::of(*document).parser();
    guardScheme([&] {
        // The ready parser is taken over only while the color scheme is still the default;
        // otherwise the scheme is loaded by name.
        if (loaded && parser.colorSchemeName() == QLatin1String("default"))
            parser.takeLoaded(*loaded, syntax, parser.colorSchemeName());
        else
            parser.setSyntaxSchemeName(syntax);
    });
    return true;
}

void fileinfoclass::copySchemeNames(const fileinfoclass &src) {
    DocumentSchemes *from = DocumentSchemes::find(src.document);
    if (!from || !document)
        return;
    DocumentSchemes &to = DocumentSchemes::of(*document);
    // Copied outside the guard, so the separators arrive even if setting a scheme name fails.
    to.delimiters = from->delimiters;
    guardScheme([&] {
        to.parser().setColorSchemeName(from->parser().colorSchemeName());
        to.parser().setSyntaxSchemeName(from->parser().syntaxSchemeName());
    });
}
