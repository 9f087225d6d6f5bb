// The frame one instance sends another: message number, wParam and the
// command line as UTF-16, each number a 32-bit little-endian word:
//   message | wParam | length in UTF-16 units | the units (little-endian)
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <string_view>

namespace vandrel::instance {

// The message that hands a command line over.
inline constexpr quint32 kHandOverMessage = 0x8001;
// The longest command line a start hands over; a longer one is refused and
// reported to the user.
inline constexpr qsizetype kMaxSentUnits = 255;
// A receiver keeps at most this much of a received text.
inline constexpr qsizetype kMaxKeptUnits = 512;
// A frame announcing more units than this is refused and its connection
// dropped.
inline constexpr quint32 kMaxFrameUnits = 4096;
inline constexpr qsizetype kFrameHeaderBytes = 12;

QByteArray encodeFrame(quint32 message, quint32 wParam, std::u16string_view text);

struct HandOverFrame {
    quint32 message = 0;
    quint32 wParam = 0;
    std::u16string text;
};

// Takes frames out of the bytes of one connection as they arrive.
class FrameReader {
public:
    enum class Result { NeedMore, Frame, Oversize };

    void append(const QByteArray &bytes) { buffer_.append(bytes); }
    // Frame: *frame holds the next frame, whose bytes are consumed.
    // Oversize: the next frame announces more than kMaxFrameUnits units; the
    // connection must be dropped.
    Result next(HandOverFrame *frame);

private:
    QByteArray buffer_;
};

} // namespace vandrel::instance
