#!/usr/bin/env python3
"""Writes the byte fixtures of the file-loader tests (tests/foundation/fixtures).

loader/: one small file per detection and loading case.
roundtrip/: per code page, a file holding every character that code page
encodes (single-byte pages: every defined byte from 0x20 on), in lines of 16
with CR LF, LF and CR breaks, so that loading and writing back must give the
same bytes. Python's codecs are the independent encoder.

Run once from this folder: python3 gen_loader_fixtures.py
"""
import os

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..", "tests", "foundation", "fixtures")
loader = os.path.join(root, "loader")
roundtrip = os.path.join(root, "roundtrip")
os.makedirs(loader, exist_ok=True)
os.makedirs(roundtrip, exist_ok=True)


def put(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


text = "h\u00e9llo w\u00f6rld \u20ac\r\nsecond \u4e2d line\n\U0001F600 last"
put(loader, "utf8-bom.txt", b"\xef\xbb\xbf" + text.encode("utf-8"))
put(loader, "utf16le-bom.txt", b"\xff\xfe" + text.encode("utf-16-le"))
put(loader, "utf16be-bom.txt", b"\xfe\xff" + text.encode("utf-16-be"))
put(loader, "utf8-plain.txt", text.encode("utf-8"))
put(loader, "utf16le-nomark-ascii.txt", "<html>\r\n<p>hi</p>\r\n</html>\r\n".encode("utf-16-le"))
put(loader, "utf16le-nomark.txt", "caf\u00e9 \u0101\r\nx".encode("utf-16-le"))
latin2 = "\u017elu\u0165ou\u010dk\u00fd k\u016f\u0148"
put(loader, "xml-iso-8859-2.xml",
    ('<?xml version="1.0" encoding="ISO-8859-2"?>\n<a>' + latin2 + "</a>\n").encode("iso8859_2"))
put(loader, "xml-single-quotes.xml",
    ("<?xml version='1.0' encoding='ISO-8859-2'?>\n<a>x</a>\n").encode("ascii"))
put(loader, "xml-broken-declaration.xml",
    ('<?xml version="1.0"\n encoding="ISO-8859-2"?>\n<a>x</a>\n').encode("ascii"))
put(loader, "xml-utf32le.xml", ('<?xml version="1.0" encoding="utf-32le"?>\n<a/>\n').encode("ascii"))
put(loader, "xml-whitespace-first.xml",
    (' \t\r\n<?xml version="1.0" encoding="windows-1250"?><a>\u0161</a>').encode("cp1250"))
cyr = "\u041f\u0440\u0438\u0432\u0435\u0442"
put(loader, "css-charset-1251.css", ('@charset "windows-1251";\nb:before { content: "' + cyr + '" }\n').encode("cp1251"))
put(loader, "css-charset-capitals.css", b'@CHARSET "windows-1251";\nb { color: red }\n')
put(loader, "html-meta-utf8.html",
    '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>\u00e9</title></head></html>\n'.encode("utf-8"))
put(loader, "html-meta-content-1252.html",
    ('<!DOCTYPE html>\r\n<html><head>\r\n<meta http-equiv="Content-Type" '
     'content="text/html; charset=windows-1252">\r\n</head><body>caf\u00e9 \u2013 \u20ac</body></html>\r\n')
    .encode("cp1252"))
put(loader, "html-meta-1255.html", b'<!DOCTYPE html>\n<meta charset="windows-1255">\n<p>\xe0</p>\n')
late = "<!DOCTYPE html>\n<html><head>\n<!--" + "x" * 1100 + "-->\n<meta charset=\"iso-8859-15\">\n</head><body>\u20ac</body></html>\n"
put(loader, "html-meta-late.html", late.encode("iso8859_15"))
put(loader, "html-1252-declares-utf8.html",
    '<!DOCTYPE html>\n<meta charset="utf-8">\n<p>caf\u00e9 na\u00efve</p>\n'.encode("cp1252"))
put(loader, "invalid-utf8-1252.txt", b"caf\xe9 na\xefve \x96 \xa9 \x81\x8d\r\nsecond line\n")
put(loader, "empty.txt", b"")
put(loader, "nul-bytes-odd.txt", b"abc\x00def\r\nghij")
put(loader, "nul-bytes-even.txt", b"ab\x00cdefg\r\n")
put(loader, "odd-size-ascii16.txt", "<p>".encode("utf-16-le") + b"x")
put(loader, "mixed-breaks.txt", b"a\r\nb\nc\rd\n\re")
put(loader, "last-line-break.txt", b"one\ntwo\n")
put(loader, "last-line-nobreak.txt", b"one\ntwo")
put(loader, "crcrlf.txt", b"a\r\r\nb\r\r\nc")

pages = {
    874: "cp874", 932: "cp932", 1250: "cp1250", 1251: "cp1251", 1252: "cp1252", 1253: "cp1253",
    1254: "cp1254", 1255: "cp1255", 1256: "cp1256", 1257: "cp1257", 1258: "cp1258",
    20127: "ascii", 28591: "iso8859_1", 28592: "iso8859_2", 28593: "iso8859_3",
    28594: "iso8859_4", 28595: "iso8859_5", 28596: "iso8859_6", 28597: "iso8859_7",
    28598: "iso8859_8", 28599: "iso8859_9", 28605: "iso8859_15",
}
breaks = [b"\r\n", b"\n", b"\r"]
for cp, codec in pages.items():
    data = bytearray()
    if cp == 932:
        sample = "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 \uff21\uff22 \uff71\uff72 abc"
        data += sample.encode(codec)
        data += b"\r\n" + "\u8868\u793a\u3000\u6f22\u5b57".encode(codec) + b"\n"
    else:
        good = []
        for b in range(0x20, 0x100):
            if b == 0x7F:
                continue
            try:
                ch = bytes([b]).decode(codec)
            except UnicodeDecodeError:
                continue
            # Only characters that encode back to the same byte.
            if ch.encode(codec) == bytes([b]):
                good.append(b)
        for i in range(0, len(good), 16):
            data += bytes(good[i:i + 16]) + breaks[(i // 16) % 3]
    put(roundtrip, "cp%d.txt" % cp, bytes(data))
sample = "Mixed \u00e9\u20ac\u4e2d\U0001F600 text\r\nline two\ttab\n\rline four"
put(roundtrip, "cp65001.txt", b"\xef\xbb\xbf" + sample.encode("utf-8"))
put(roundtrip, "cp1200.txt", b"\xff\xfe" + sample.encode("utf-16-le"))
put(roundtrip, "cp1201.txt", b"\xfe\xff" + sample.encode("utf-16-be"))
put(roundtrip, "cp0.txt", sample.encode("utf-8"))
