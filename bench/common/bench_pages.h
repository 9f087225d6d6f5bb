// The three pages of 100,000 lines the speed benchmarks work on:
//   Mixed         the generated page of the scheme benchmarks: HTML with style
//                 sheets, scripts, PHP, entities and comments;
//   RealRepeated  a long real page (git-config.html of Debian's git-doc,
//                 about 11,600 lines) repeated;
//   Scripts       a page of scripts: jQuery (Debian's libjs-jquery, about
//                 10,900 lines), each copy in a script element of the head.
// The real texts come from Debian packages installed on benchmark machines
// (scripts/bench.sh installs them); a page whose source is missing is empty.
#pragma once

#include "mixed_page.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vandrel::bench {

constexpr int kPageLines = 100000;

enum class Page { Mixed, RealRepeated, Scripts };

inline const char *pageName(Page page)
{
    switch (page) {
    case Page::Mixed: return "mixed page";
    case Page::RealRepeated: return "real page repeated";
    case Page::Scripts: return "scripts";
    }
    return "";
}

// head, then whole copies of piece, then as many of piece's first lines as
// make `lines` lines with tail (every line ending in LF).
inline QByteArray repeatedToLines(const QByteArray &head, const QByteArray &piece, const QByteArray &tail, int lines)
{
    QByteArray out = head;
    int count = static_cast<int>(head.count('\n') + tail.count('\n'));
    const int perPiece = static_cast<int>(piece.count('\n'));
    while (perPiece > 0 && count + perPiece <= lines - 1) {
        out += piece;
        count += perPiece;
    }
    for (qsizetype at = 0; count < lines - 1;) {
        const qsizetype next = piece.indexOf('\n', at);
        if (next < 0)
            break;
        out += piece.mid(at, next + 1 - at);
        at = next + 1;
        ++count;
    }
    return out + tail;
}

inline QByteArray fileBytes(const char *path)
{
    QFile f(QString::fromLatin1(path));
    QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    bytes.replace("\r\n", "\n");
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    return bytes;
}

inline QByteArray pageBytes(Page page)
{
    switch (page) {
    case Page::Mixed:
        return QByteArray::fromStdString(vandrel::test::mixedPage(kPageLines));
    case Page::RealRepeated: {
        const QByteArray real = fileBytes("/usr/share/doc/git-doc/git-config.html");
        return real.isEmpty() ? QByteArray() : repeatedToLines({}, real, {}, kPageLines);
    }
    case Page::Scripts: {
        const QByteArray script = fileBytes("/usr/share/javascript/jquery/jquery.js");
        return script.isEmpty() ? QByteArray()
                                : repeatedToLines("<!DOCTYPE html>\n<html>\n<head>\n<title>Scripts</title>\n",
                                                  "<script>\n" + script + "</script>\n",
                                                  "</head>\n<body>\n<p>The end.</p>\n</body>\n</html>\n", kPageLines);
    }
    }
    return {};
}

// Writes the page into folder once; the file's name, empty when the page's
// source is missing.
inline QString pageFile(Page page, const QString &folder)
{
    const QString name = folder + QStringLiteral("/page%1.html").arg(static_cast<int>(page));
    if (QFile::exists(name))
        return name;
    const QByteArray text = pageBytes(page);
    QFile f(name);
    if (text.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    return name;
}

} // namespace vandrel::bench
