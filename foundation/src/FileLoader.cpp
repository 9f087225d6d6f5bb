#include "foundation/FileLoader.h"

#include "CodecCore.h"
#include "FastDecoding.h"

#include "foundation/CodePages.h"
#include "foundation/FileStoreW.h"
#include "foundation/Memory.h"

#include <QByteArray>
#include <unicode/ucnv.h>
#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kFailed = -1000000000;

QByteArray encodedName(const char16_t *name, size_t length)
{
    return QFile::encodeName(QString::fromUtf16(name, qsizetype(length)));
}

std::u16string decimal(long long value)
{
    char digits[24];
    auto res = std::to_chars(digits, digits + sizeof digits, value);
    return std::u16string(digits, res.ptr);
}

struct FreeBlock {
    void operator()(char *p) const { qvFree(p); }
};

// The statistical UTF-16 test over the file bytes only: every little-endian
// unit below 0x80, a leading FF FE, or any zero byte.
bool looksLikeUtf16(const unsigned char *bytes, size_t size, bool &signature)
{
    signature = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (signature)
        return true;
    if (std::memchr(bytes, 0, size))
        return true;
    for (size_t i = 0; i + 1 < size; i += 2) {
        if (bytes[i + 1] != 0 || bytes[i] >= 0x80)
            return false;
    }
    return size > 0;
}

// Cuts wholeText at CR LF, a lone CR or LF into lines (LF then CR gives an
// empty line between them, as the line reader does).
void cutIntoLines(FileStoreW &store)
{
    const char16_t *text = store.wholeText.text();
    const size_t n = store.wholeText.length;
    size_t start = 0;
    while (start < n) {
        const size_t i = vandrel::detail::findLineBreak(text, start, n);
        auto *line = new StrStoreW(0, i - start + 1);
        line->setStringAndStringLength(text + start, static_cast<int>(i - start));
        store.appendLine(line);
        if (i >= n)
            break;
        start = (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? i + 2 : i + 1;
    }
}

// Decodes well-formed UTF-8 (utf8) or a single-byte code page (through its
// table) into a buffer the string adopts. Returns the length, or -1 when the
// bytes are not well-formed UTF-8 or the memory is not there.
int decodeInto(StrStoreW &text, bool utf8, const char16_t *table, const char *bytes, size_t n)
{
    if (n >= size_t(INT32_MAX))
        return -1;
    // Both give at most one unit per byte.
    auto *units = static_cast<char16_t *>(qvAlloc((n + 1) * sizeof(char16_t)));
    if (!units)
        return -1;
    const auto *from = reinterpret_cast<const unsigned char *>(bytes);
    std::ptrdiff_t length = static_cast<std::ptrdiff_t>(n);
    if (utf8)
        length = vandrel::detail::decodeWellFormedUtf8(from, n, units);
    else
        vandrel::detail::decodeSingleByte(from, n, table, units);
    if (length < 0) {
        qvFree(units);
        return -1;
    }
    units[length] = 0;
    text.adoptBuffer(units, static_cast<int>(length));
    return static_cast<int>(length);
}

// Decodes bytes straight into the string's own buffer (no intermediate copy
// of a large file): well-formed UTF-8 and the single-byte code pages here,
// anything else (and UTF-8 that is broken) with one ICU call. Returns the
// length, or -1 when the code page is refused or the conversion fails.
int convertInto(StrStoreW &text, unsigned codePage, const char *bytes, size_t n)
{
    if (!canDecodeCodePage(codePage))
        return -1;
    if (n == 0) {
        text.setStringAndStringLength(u"", 0);
        return 0;
    }
    const bool utf8 = codePage == 0 || codePage == 65001;
    const char16_t *table = utf8 ? nullptr : vandrel::detail::singleByteTable(codePage);
    if (utf8 || table) {
        const int length = decodeInto(text, utf8, table, bytes, n);
        if (length >= 0)
            return length;
    }
    const CodePageInfo *info = findCodePage(codePage);
    const char *icuName = utf8 ? "UTF-8" : (info ? info->icuName : nullptr);
    if (!icuName || n >= size_t(INT32_MAX) / 2)
        return text.setStringFromCodePage(bytes, static_cast<int64_t>(n), codePage);
    UErrorCode status = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open(icuName, &status);
    if (U_FAILURE(status))
        return text.setStringFromCodePage(bytes, static_cast<int64_t>(n), codePage);
    // Every 8-bit and multi-byte code page gives at most one unit per byte.
    const size_t room = n + 1;
    auto *units = static_cast<char16_t *>(qvAlloc(room * sizeof(char16_t)));
    int32_t length = -1;
    if (units) {
        status = U_ZERO_ERROR;
        length = ucnv_toUChars(cnv, reinterpret_cast<UChar *>(units), int32_t(room), bytes, int32_t(n), &status);
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || size_t(length) >= room)
            length = -1;
    }
    ucnv_close(cnv);
    if (length < 0) {
        qvFree(units);
        return text.setStringFromCodePage(bytes, static_cast<int64_t>(n), codePage);
    }
    units[length] = 0;
    text.adoptBuffer(units, length);
    return length;
}

// Takes UTF-16 units up to the first zero unit into the string (swapping
// the bytes of each unit for big-endian data).
void takeUnits(StrStoreW &text, const char *from, size_t units, bool swap)
{
    auto *copy = static_cast<char16_t *>(qvAlloc((units + 1) * sizeof(char16_t)));
    if (!copy)
        throw EOutOfMemoryError(u"StrStoreW::setStringAndStringLength()");
    std::memcpy(copy, from, units * 2);
    if (swap)
        StrStoreW::swapByteOrder(reinterpret_cast<uint16_t *>(copy), static_cast<unsigned>(units));
    const size_t n = vandrel::detail::findZeroUnit(copy, units);
    copy[n] = 0;
    text.adoptBuffer(copy, static_cast<int>(n));
}

} // namespace

int loadWholeFile(FileStoreW &store, std::FILE *file, int codePage, int flags)
{
    if (!file) {
        store.errorRecord().setError(9805261, u"loadFileEx() passed a NULL FILE *");
        return kFailed;
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        store.errorRecord().setError(2006040601, u"fseek() failed in loadWholeFile()");
        return kFailed;
    }
    const long end = std::ftell(file);
    if (end < 0) {
        store.errorRecord().setError(2006040602, u"ftell() failed in loadWholeFile()");
        return kFailed;
    }
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        store.errorRecord().setError(2006040603, u"fseek() failed in loadWholeFile()");
        return kFailed;
    }
    const size_t size = static_cast<size_t>(end);
    if (size == 0) {
        store.wholeText.setStringAndStringLength(u"", 0);
        store.info[0] = 0;
        store.codePage = codePage > 0 ? codePage : 0;
        return 1;
    }
    std::unique_ptr<char, FreeBlock> block(
        size + 2 <= maxAllocationBytes() ? static_cast<char *>(qvAlloc(size + 2)) : nullptr);
    if (!block) {
        store.errorRecord().setError(2006040605, u"new char[] failed in loadWholeFile()");
        return kFailed;
    }
    char *data = block.get();
    if (std::fread(data, 1, size, file) != size) {
        store.errorRecord().setError(2006040604, u"fread() failed in loadWholeFile()");
        return kFailed;
    }
    data[size] = 0;
    data[size + 1] = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);

    int chosen = -1;
    bool final = false;
    if (codePage >= 0) {
        chosen = codePage;
        final = chosen == 65001;
    } else if (flags & 4) {
        int detected = -1;
        if (detectCodePage(data, detected, store.sniffMode)) {
            chosen = detected;
            final = true;
            // A declaration of UTF-8 over bytes that are not UTF-8 (a file
            // saved as windows-1252 that kept its old meta tag) would read
            // its bad bytes as U+FFFD and a save would destroy them. Read it
            // as windows-1252 instead, so that saving writes the same bytes.
            const bool utf8Mark = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
            if (detected == 65001 && !utf8Mark && !isValidUtf8(data, size))
                chosen = 1252;
        }
    }
    bool signature = false;
    if (!final) {
        if (!(flags & 2) && size % 2 == 0 && looksLikeUtf16(bytes, size, signature))
            chosen = 1200;
        if (chosen == 1200 && bytes[0] == 0xFE && bytes[1] == 0xFF)
            chosen = 1201;
        if (chosen < 0 && size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            chosen = 65001;
    }
    if (chosen < 0 && (flags & 0x10))
        chosen = 65001;
    if (chosen < 0)
        chosen = 0;

    StrStoreW &text = store.wholeText;
    int recorded = chosen;
    switch (chosen) {
    case 0: {
        const size_t n = std::strlen(data);
        if (n == 0) {
            text.setStringAndStringLength(u"", 0);
        } else if (decodeInto(text, true, nullptr, data, n) < 0) {
            if (isValidUtf8(data, n)) {
                convertInto(text, 65001, data, n);
            } else {
                // Not UTF-8 and nothing else decided: windows-1252, kept as
                // the file's code page so that saving writes the same bytes.
                convertInto(text, 1252, data, n);
                recorded = 1252;
            }
        }
        store.info[0] = static_cast<int>(size);
        break;
    }
    case 1200: {
        const bool mark = (bytes[0] == 0xFF && bytes[1] == 0xFE) || signature;
        const char *from = data + (mark ? 2 : 0);
        const size_t units = (size - (mark ? 2 : 0)) / 2;
        takeUnits(text, from, units, false);
        store.info[0] = static_cast<int>(units);
        break;
    }
    case 1201: {
        // The byte-order mark is skipped; a file without one keeps its first unit.
        const bool mark = bytes[0] == 0xFE && bytes[1] == 0xFF;
        const size_t skip = mark ? 2 : 0;
        const size_t units = (size - skip) / 2;
        takeUnits(text, data + skip, units, true);
        store.info[0] = static_cast<int>(units);
        break;
    }
    case 65001: {
        const size_t skip = (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
        store.info[0] = convertInto(text, 65001, data + skip, size - skip);
        break;
    }
    default: {
        if (!canDecodeCodePage(static_cast<unsigned>(chosen))) {
            store.errorRecord().setError(2012072400,
                (u"setStringFromCodePage() failed in loadWholeFile(), unsupported codepage " + decimal(chosen) + u"?")
                    .c_str());
            return kFailed;
        }
        const int n = convertInto(text, static_cast<unsigned>(chosen), data, size);
        if (n < 0) {
            store.errorRecord().setError(2012072400,
                (u"setStringFromCodePage() failed in loadWholeFile(), unsupported codepage " + decimal(chosen) + u"?")
                    .c_str());
            return kFailed;
        }
        store.info[0] = n;
        break;
    }
    }
    store.codePage = recorded;
    if ((flags & 1) && text.view().find(u"\r\r\n") != std::u16string_view::npos) {
        std::u16string folded(text.view());
        vandrel::detail::replaceAll(folded, u"\r\r\n", u"\r");
        text.setStringAndStringLength(folded.data(), static_cast<int>(folded.size()));
    }
    return 1;
}

int loadFileEx(FileStoreW &store, const char16_t *fileName, const char *mode, int codePage, int flags)
{
    if (!fileName)
        return kFailed;
    std::u16string_view name(fileName);
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
        name = name.substr(1, name.size() - 2);
    const QByteArray path = encodedName(name.data(), name.size());
    const int tries = (flags & 8) ? 5 : 1;
    std::FILE *file = nullptr;
    int error = 0;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        file = std::fopen(path.constData(), mode ? mode : "rb");
        if (file)
            break;
        error = errno;
        if (attempt < tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!file) {
        std::u16string text = u"loadFileEx() can't open \"";
        text.append(name);
        text += u"\" in " + decimal(tries) + u" try(ies); _wfopen_s() error " + decimal(error);
        store.errorRecord().setError(2006040600, text.c_str());
        return kFailed;
    }
    const int sniffMode = store.sniffMode;
    store.reset();
    store.sniffMode = sniffMode;
    const int result = loadWholeFile(store, file, codePage, flags & 0x17);
    std::fclose(file);
    if (result == 1) {
        cutIntoLines(store);
    } else {
        store.reset();
    }
    store.name.setStringAndStringLength(name.data(), static_cast<int>(name.size()));
    return result == 1 ? 1 : kFailed;
}

int detectFileCodePage(const char16_t *fileName, int mode)
{
    if (!fileName || !*fileName)
        return -1;
    const QByteArray path = encodedName(fileName, std::char_traits<char16_t>::length(fileName));
    std::FILE *file = std::fopen(path.constData(), "r");
    if (!file)
        return -1;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, 1023, file);
    std::fclose(file);
    buffer[n] = 0;
    int codePage = -1;
    return detectCodePage(buffer, codePage, mode) ? codePage : -1;
}

bool getFileSize(const char16_t *fileName, unsigned &sizeLow)
{
    sizeLow = 0;
    if (!fileName)
        return false;
    const QByteArray path = encodedName(fileName, std::char_traits<char16_t>::length(fileName));
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    sizeLow = static_cast<unsigned>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
    return true;
}
