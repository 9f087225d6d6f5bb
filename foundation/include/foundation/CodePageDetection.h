// Deciding a text file's code page from its first bytes.
#pragma once

// The code page that a charset name stands for (ignoring case), or -1. The
// table knows 28 names; "utf-16" alone means big-endian (1201).
int codePageFromCharset(const char16_t *name);

// Looks at a zero-ended byte buffer: a byte-order mark, else (after white
// space) an XML declaration, a CSS @charset rule (not in mode 1, nor for a
// text that begins like HTML or PHP) or an HTML <meta> charset. True with
// codePage set when a rule decided; false with codePage untouched otherwise.
bool detectCodePage(const char *buffer, int &codePage, int mode);
