/*
 * Turns a message into the bytes of one frame and takes frames back out of a byte stream.
 * encodeFrame() writes the 12-byte header and the text, and FrameReader::next() waits in its
 * buffer until a whole frame is there. Both work byte by byte, so the host's byte order does not
 * matter.
 */
#include "instance/HandOverFrame.h"

namespace vandrel::instance {

namespace {

void putWord(QByteArray &out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

quint32 wordAt(const QByteArray &in, qsizetype offset)
{
    quint32 value = 0;
    // Starts at the highest byte: 01 80 00 00 gives 0x8001. The unsigned cast keeps bytes from
    // 0x80 up from being sign-extended.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in.at(offset + i));
    return value;
}

} // namespace

QByteArray encodeFrame(quint32 message, quint32 wParam, std::u16string_view text)
{
    QByteArray out;
    out.reserve(kFrameHeaderBytes + 2 * static_cast<qsizetype>(text.size()));
    putWord(out, message);
    putWord(out, wParam);
    putWord(out, static_cast<quint32>(text.size()));
    for (char16_t unit : text) {
        out.append(static_cast<char>(unit & 0xFF));
        out.append(static_cast<char>(unit >> 8));
    }
    return out;
}

FrameReader::Result FrameReader::next(HandOverFrame *frame)
{
    if (buffer_.size() < kFrameHeaderBytes)
        return Result::NeedMore;
    const quint32 units = wordAt(buffer_, 8);
    // Tested before waiting for the text, so an oversized frame is refused on its header alone.
    // Its bytes stay in the buffer, and further calls give the same result.
    if (units > kMaxFrameUnits)
        return Result::Oversize;
    const qsizetype total = kFrameHeaderBytes + 2 * static_cast<qsizetype>(units);
    if (buffer_.size() < total)
        return Result::NeedMore;
    frame->message = wordAt(buffer_, 0);
    frame->wParam = wordAt(buffer_, 4);
    frame->text.resize(units);
    for (quint32 i = 0; i < units; ++i) {
        const qsizetype at = kFrameHeaderBytes + 2 * static_cast<qsizetype>(i);
        frame->text[i] = static_cast<char16_t>(static_cast<unsigned char>(buffer_.at(at)) |
                                               (static_cast<unsigned char>(buffer_.at(at + 1)) << 8));
    }
    // Bytes after this frame stay for the next call, so callers repeat next() until it returns
    // NeedMore.
    buffer_.remove(0, total);
    return Result::Frame;
}

} // namespace vandrel::instance
