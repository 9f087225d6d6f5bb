#include "documents/fileinfoclass.h"

#include "core/MessageSink.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "documents/DocumentFile.h"
#include "documents/DocumentText.h"
#include "foundation/CodePages.h"
#include "platform/EditDocument.h"

#include <QChar>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::u16string view(const StrStoreW &s) {
    return s.buffer ? std::u16string(s.buffer, s.length) : std::u16string();
}

void assign(StrStoreW &s, const std::u16string &text) {
    s.setStringAndStringLength(text.c_str(), static_cast<int>(text.size()));
}

// Last-write time and the upper size word of a file, opened for reading.
bool readFileTime(const char16_t *filePath, int64_t &time, uint32_t &sizeHigh) {
    const QString name = QString::fromUtf16(filePath);
    const int fd = open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    const bool ok = fstat(fd, &st) == 0;
    close(fd);
    if (!ok)
        return false;
    time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    sizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) >> 32);
    return true;
}

void deleteChain(fileinfoclass *&version) {
    delete version;
    version = nullptr;
}

} // namespace

int fileinfoclass::saveFileFormat() {
    return prgptr && prgptr->config ? prgptr->config->SaveFileFormat : 1;
}

fileinfoclass::fileinfoclass(PointerArrayManagerT<fileinfoclass> *list) : filearray(list) {
    document = new EditDocument();
    document->tag = this;
}

fileinfoclass::~fileinfoclass() {
    deleteChain(previousVersion);
    deleteChain(nextVersion);
    delete document;
}

int fileinfoclass::setPreviousVersion(fileinfoclass *old, StrStoreW *label) {
    if (previousVersion != old)
        deleteChain(previousVersion);
    previousVersion = old;
    if (old) {
        old->filearray = nullptr;
        if (old->nextVersion == this)
            old->nextVersion = nullptr;
        if (label) {
            old->changeLabel = *label;
            changeLabel.clear();
        } else if (changeLabel.length > 0) {
            old->changeLabel = changeLabel;
            changeLabel.clear();
        }
    }
    // At most three previous versions are kept.
    fileinfoclass *third = this;
    for (int i = 0; i < 3 && third; ++i)
        third = third->previousVersion;
    if (third) {
        deleteChain(third->previousVersion);
        deleteChain(third->nextVersion);
    }
    return 0;
}

int fileinfoclass::setNextVersion(fileinfoclass *newer) {
    if (nextVersion != newer)
        deleteChain(nextVersion);
    nextVersion = newer;
    if (newer) {
        newer->filearray = nullptr;
        if (newer->previousVersion == this)
            newer->previousVersion = nullptr;
        if (changeLabel.length > 0) {
            newer->changeLabel = changeLabel;
            changeLabel.clear();
        }
    }
    return 0;
}

StrStoreW &fileinfoclass::getName(StrStoreW &out, unsigned f) const {
    out.clear();
    const std::u16string p = view(path);
    if (f & 0x800) {
        const auto slash = p.rfind(u'/');
        assign(out, slash == std::u16string::npos ? std::u16string() : (slash == 0 ? u"/" : p.substr(0, slash)));
    }
    if (f & 0x200)
        f = (f & ~0x200u) | 0x8 | 0x2;
    auto fileName = [&]() {
        const std::u16string full = p.empty() ? std::u16string(u"[Untitled]") : p;
        const auto slash = full.rfind(u'/');
        return slash == std::u16string::npos ? full : full.substr(slash + 1);
    };
    if (f & 0x1)
        assign(out, fileName());
    if (f & 0x2) {
        if (!p.empty())
            assign(out, p);
        else if (!(f & 0x400))
            assign(out, u"[Untitled]");
        else
            out.clear();
    }
    if (f & 0x10) {
        assign(out, fileName());
        if (!(f & 0x100) && document && document->isModified())
            out.append(u"**");
    }
    return out;
}

bool fileinfoclass::isWritable() const { return document && !document->isReadOnly(); }

bool fileinfoclass::isUnicodeCodePage() const {
    return document && document->codePage > 0 && ::isUnicodeCodePage(static_cast<unsigned>(document->codePage));
}

int fileinfoclass::checkChangedOnDisk(unsigned f) {
    if (isFile != 1)
        return 0;
    const bool exists = QFileInfo::exists(QString::fromUtf16(path.buffer ? path.buffer : u""));
    if (!hasFileTime && !((f & 0x1) && !exists))
        return -1;
    if (exists) {
        int64_t time = 0;
        uint32_t high = 0;
        if (!readFileTime(path.buffer, time, high))
            return -1;
        return time != fileTime || high != fileSizeHigh ? 1 : 0;
    }
    if (!(f & 0x1))
        return 2;
    if (fileSizeHigh == 0 && !hasFileTime)
        return 0;
    fileTime = 0;
    hasFileTime = false;
    fileSizeHigh = 0;
    setSaved(false);
    return 2;
}

void fileinfoclass::setFileTime(const char16_t *filePath) {
    if (filePath && readFileTime(filePath, fileTime, fileSizeHigh)) {
        hasFileTime = true;
        return;
    }
    fileTime = 0;
    hasFileTime = false;
    fileSizeHigh = 0;
}

int fileinfoclass::setSaved(bool saved) {
    if (document)
        document->setModified(!saved);
    return checkSavedState();
}

int fileinfoclass::checkSavedState() {
    const int state = !document || !document->isModified() ? 1 : 0;
    lastSavedState = state;
    return state;
}

int fileinfoclass::loadFromFile(const char16_t *filePath) {
    errorText.clear();
    const int cp = (flags & 0x10) ? -1 : codePage;
    std::u16string error;
    const int result = documents::loadDocumentFromFile(filePath ? filePath : u"", document, cp, error);
    if (result < 0) {
        assign(errorText, error);
        return -1;
    }
    // Detection is asked for again only until a load succeeds.
    flags &= ~0x10u;
    codePage = loadedCodePage = document->codePage;
    usePreamble = loadedUsePreamble = document->preamble;
    setSaved(true);
    setFileTime(filePath);
    return 0;
}

int fileinfoclass::reload() {
    if (isFile == 1)
        return loadFromFile(path.buffer) < 0 ? -1 : 1;
    return 0;
}

int fileinfoclass::save(const char16_t *filePath, int cp, bool preamble, int mode) {
    if (!document)
        return -2;
    errorText.clear();
    const std::u16string target = filePath ? std::u16string(filePath) : std::u16string();
    if (mode == 2) {
        if (target.empty())
            return -3;
        if (cp < 0) {
            cp = 65001;
            preamble = true;
        }
        std::u16string error;
        if (documents::saveDocumentToFile(target, document, cp, preamble, saveFileFormat(), error) != 0) {
            assign(errorText, error);
            const std::u16string content = u"Error saving \"" + target + u"\".\n\nMore info: " + error;
            vandrel::showTaskMessage(nullptr, content.c_str(), u"Vandrel: Save Failed", 0x10, u"Can't save.",
                                     nullptr);
            return -1;
        }
        return 0;
    }
    std::u16string error;
    if (documents::saveDocumentToFile(target, document, cp < 0 ? 0 : cp, preamble, saveFileFormat(), error) != 0) {
        assign(errorText, error);
        return -1;
    }
    setSaved(true);
    setFileTime(target.c_str());
    return 0;
}

int fileinfoclass::saveToOwnPath() {
    const int result = save(path.buffer, codePage, usePreamble, 0);
    if (result == 0)
        adoptCodePage();
    return result;
}

void fileinfoclass::adoptCodePage() {
    if (codePage >= 0 && loadedCodePage < 0) {
        loadedCodePage = codePage;
        loadedUsePreamble = usePreamble;
    }
}

void fileinfoclass::setCodePage(int cp, bool force) {
    if (!document)
        return;
    if (!force && !(loadedCodePage == -1 && document->codePage == 0))
        return;
    document->codePage = cp;
    loadedCodePage = cp;
    if (force || codePage == -1)
        codePage = cp;
}

int fileinfoclass::getEngineLineBreakCode() { return documents::engineLineBreakCode(saveFileFormat()); }

bool isDocumentBlank(const EditDocument *doc) {
    if (!doc)
        return true;
    for (char16_t c : doc->text())
        if (!QChar(c).isSpace())
            return false;
    return true;
}

bool isXhtmlDoctype(const EditDocument *doc) {
    if (!doc)
        return false;
    for (int line = 0; line < 2 && line < doc->lineCount(); ++line) {
        const QString text = QString::fromStdU16String(doc->lineText(line));
        if (text.startsWith(QStringLiteral("<!doctype"), Qt::CaseInsensitive) &&
            text.contains(QStringLiteral("xhtml"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
