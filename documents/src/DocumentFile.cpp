/*
 * Moves a document's text between a file on disk and the editor, settling encoding, preamble and
 * line breaks on the way. Loading passes valid UTF-8 straight through and decodes anything else;
 * saving normalizes the breaks, encodes, asks before losing characters and hands the bytes to the
 * atomic writer. Both return 0 on success and a negative code otherwise.
 */
#include "documents/DocumentFile.h"

#include "core/MessageSink.h"
#include "documents/AtomicSave.h"
#include "documents/DocumentText.h"
#include "foundation/CodePages.h"
#include "platform/EditDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace documents {
namespace {

QString qs(const std::u16string &s) {
    return QString(reinterpret_cast<const QChar *>(s.data()), static_cast<qsizetype>(s.size()));
}
std::u16string u16(const QString &s) {
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()));
}

constexpr unsigned kYesNoWarning = 0x4 | 0x30;
constexpr int kYes = 6;

} // namespace

// Returns -2 without a document, -3 if the file does not exist and -1 if opening, reading or
// decoding fails. The first two leave the error text untouched, so the caller must word those
// itself.
int loadDocumentFromFile(const std::u16string &path, EditDocument *doc, int codePage, std::u16string &error) {
    if (!doc)
        return -2;
    const QString name = qs(path);
    if (!QFileInfo::exists(name))
        return -3;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u16(file.errorString());
        return -1;
    }
    const QByteArray raw = file.readAll();
    // readAll reports no failure of its own, so a read that broke off shows only here; without the
    // check a partial file would be loaded as if whole.
    if (file.error() != QFileDevice::NoError) {
        error = u16(file.errorString());
        return -1;
    }
    // Valid UTF-8 goes to the editor as it stands: decoding it to UTF-16 and
    // back would give the same bytes, at the cost of two copies of the file.
    const std::string_view bytes(raw.constData(), static_cast<size_t>(raw.size()));
    std::size_t skip = 0;
    bool mark = false;
    const int chosen = documentCodePage(bytes, codePage, skip, mark);
    // The test starts after the skipped bytes. Text that turns out not to be valid UTF-8 falls
    // through to the decoder, which gets the whole file and the code page first asked for.
    if ((chosen == 0 || chosen == 65001) && isValidUtf8(bytes.data() + skip, bytes.size() - skip)) {
        doc->loadUtf8(bytes.substr(skip));
        doc->codePage = chosen;
        doc->preamble = mark;
        doc->setLineBreak(firstLineBreak(bytes.substr(skip)));
        return 0;
    }
    DecodedText decoded;
    if (!decodeDocumentBytes(raw.toStdString(), codePage, decoded, error))
        return -1;
    doc->loadText(decoded.text);
    doc->codePage = decoded.codePage;
    doc->preamble = decoded.preamble;
    doc->setLineBreak(firstLineBreak(decoded.text));
    return 0;
}

int saveDocumentToFile(const std::u16string &path, EditDocument *doc, int codePage, bool usePreamble,
                       int saveFileFormat, std::u16string &error) {
    if (!doc)
        return -2;
    // The break forced by the setting stays the document's.
    doc->setLineBreak(savedLineBreak(saveFileFormat, doc->lineBreak()));
    // Must follow setLineBreak, since it reads the break back from the document.
    const std::u16string text = normalizeLineBreaks(doc->text(), doc->lineBreak());
    std::string bytes;
    bool lossless = true;
    if (!encodeDocumentText(text, codePage, usePreamble, bytes, lossless, error)) {
        // Appended, so that the encoder's own reason stays in front.
        error += u" The file on disk was not changed.";
        return -1;
    }
    if (!lossless) {
        const std::u16string content =
            u"Some characters of \"" + path +
            u"\" cannot be written in the chosen encoding and would be saved as \"?\".\n\n"
            u"Save anyway? Choose No to keep the file on disk as it is and pick another encoding.";
        const int answer = vandrel::showTaskMessage(nullptr, content.c_str(), u"Vandrel: Save", kYesNoWarning,
                                                    u"Characters would be lost.", nullptr);
        // Any answer other than Yes counts as a refusal, and -4 lets the caller tell it from a
        // failed save.
        if (answer != kYes) {
            error = u"The document holds characters that the chosen encoding cannot hold. "
                    u"The file on disk was not changed.";
            return -4;
        }
    }
    const QByteArray nativePath = QFile::encodeName(qs(path));
    // The writer has already filled in the error text when this gives -1.
    return saveFileAtomically(nativePath.toStdString(), bytes, error) ? 0 : -1;
}

} // namespace documents
