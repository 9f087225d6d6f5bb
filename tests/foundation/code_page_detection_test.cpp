/*
 * Checks how a code page is found from the first bytes of a file and how a charset name maps to
 * its number. Byte order marks are tried first, then an XML declaration, a CSS @charset rule and
 * HTML meta elements. Once a rule applies, its failure ends the search, so later rules do not get
 * a turn. The order of the rules therefore matters as much as the rules themselves.
 */
#include "foundation/CodePageDetection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DetectCase {
    const char *what;
    std::string bytes;
    // Mode 0 accepts a CSS rule and wants a known beginning for HTML. Mode 1 skips the CSS rule
    // and looks for a meta element without such a beginning: "<head><meta charset="utf-8">" gives
    // nothing in mode 0 and 65001 in mode 1.
    int mode;
    int expected; // -1: no decision
};

TEST(CodePageDetection, RulesInTheirOrder)
{
    // The first mark is a literal of its own because a hex escape would take the following "abc"
    // as further digits. The last row gives its length so that the zero bytes stay in the string.
    const DetectCase cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" "abc", 0, 65001},
        {"UTF-16LE mark", "\xFF\xFE<\0", 0, 1200},
        {"UTF-16BE mark", "\xFE\xFF\0<", 0, 1201},
        {"mark wins over a declaration", "\xEF\xBB\xBF<?xml encoding=\"iso-8859-2\"?>", 0, 65001},
        {"XML declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a/>", 0, 28592},
        {"XML after white space", " \t\r\n\v\f<?xml encoding=\"windows-1250\"?>", 0, 1250},
        {"XML encoding in capitals", "<?xml ENCODING=\"utf-16le\"?>", 0, 1200},
        {"XML single quotes", "<?xml version='1.0' encoding='ISO-8859-2'?>", 0, -1},
        {"XML broken over two lines", "<?xml version=\"1.0\"\nencoding=\"ISO-8859-2\"?>", 0, -1},
        {"XML without ?>", "<?xml encoding=\"utf-8\" <a/>", 0, -1},
        {"XML ? not followed by >", "<?xml encoding=\"utf-8\"? >", 0, -1},
        {"XML unknown name, HTML meta after it", "<?xml encoding=\"x\"?><meta charset=utf-8>", 0, -1},
        {"XML name outside the declaration", "<?xml version=\"1.0\"?><a encoding=\"utf-8\"/>", 0, -1},
        {"XML without encoding", "<?xml version=\"1.0\"?>", 0, -1},
        {"XML case of <?xml matters", "<?XML encoding=\"utf-8\"?>", 0, -1},
        {"CSS @charset", "@charset \"windows-1251\";\nb{}", 0, 1251},
        {"CSS @charset in capitals", "@CHARSET \"windows-1251\";", 0, -1},
        {"CSS name across a line", "@charset \"windows-\n1251\";", 0, -1},
        {"CSS single quotes", "@charset 'utf-8';", 0, -1},
        {"CSS rule skipped in mode 1", "@charset \"windows-1251\";", 1, -1},
        {"CSS rule blocks HTML detection", "<head><meta charset=\"utf-8\">", 0, -1},
        {"HTML after DOCTYPE", "<!DOCTYPE html>\n<meta charset=\"utf-8\">", 0, 65001},
        {"HTML doctype in lower case", "<!doctype html><meta charset=utf-8>", 0, 65001},
        {"HTML starting <html", "<HTML><meta http-equiv=x content=\"text/html; charset=windows-1252\">", 0, 1252},
        {"HTML starting <?php", "<?php echo 1; ?><meta charset='iso-8859-15'>", 0, 28605},
        {"HTML in mode 1 without doctype", "<head><meta charset=\"utf-8\">", 1, 65001},
        {"HTML charset before <meta", "<!DOCTYPE html><p>charset=utf-8</p><meta name=x>", 0, -1},
        {"HTML <meta at the very start (mode 1)", "<meta charset=\"utf-8\">", 1, -1},
        {"HTML white space after charset=", "<!DOCTYPE html><meta charset=   \"utf-8\">", 0, 65001},
        {"HTML name not in the table", "<!DOCTYPE html><meta charset=\"windows-1255\">", 0, -1},
        {"HTML digit after charset=", "<!DOCTYPE html><meta charset=8859>", 0, -1},
        {"HTML name beyond 32 bytes", "<!DOCTYPE html><meta charset=                              utf-8>", 0, -1},
        {"HTML utf-32le", "<!DOCTYPE html><meta charset=utf-32le>", 0, 12000},
        {"nothing", "plain text", 0, -1},
        {"empty", "", 0, -1},
        {"UTF-16 without mark", std::string("<\0h\0t\0m\0l\0>\0", 12), 0, -1},
    };
    for (const auto &c : cases) {
        // A value that is no code page and differs from the -1 of the table, so the test can see
        // whether the detector wrote to it.
        int cp = -77;
        // The bytes go in as a bare pointer, without their length.
        const bool decided = detectCodePage(c.bytes.c_str(), cp, c.mode);
        EXPECT_EQ(decided, c.expected != -1) << c.what;
        // Without a decision the output must stay as it was, so a caller can set its default first
        // and ignore the return value.
        EXPECT_EQ(cp, c.expected != -1 ? c.expected : -77) << c.what;
    }
}

TEST(CodePageDetection, CharsetTable)
{
    // Names match whatever their case but must be exact otherwise: "utf8" and names with a blank
    // before or after are unknown. UTF-16 and UTF-32 without a suffix mean the big-endian form.
    // windows-1254 to 1256 are not in the table although their neighbours are, so the number
    // cannot be worked out from the name.
    const std::pair<const char16_t *, int> rows[] = {
        {u"utf-8", 65001},        {u"UTF-8", 65001},       {u"utf-16", 1201},      {u"utf-16be", 1201},
        {u"utf-16le", 1200},      {u"iso-8859-1", 28591},  {u"us-ascii", 20127},   {u"ISO-8859-2", 28592},
        {u"iso-8859-3", 28593},   {u"iso-8859-4", 28594},  {u"iso-8859-5", 28595}, {u"iso-8859-6", 28596},
        {u"iso-8859-7", 28597},   {u"iso-8859-8", 28598},  {u"iso-8859-9", 28599}, {u"iso-8859-15", 28605},
        {u"shift-jis", 932},      {u"Shift_JIS", 932},     {u"utf-32", 12001},     {u"utf-32be", 12001},
        {u"utf-32le", 12000},     {u"utf-7", 65000},       {u"windows-874", 874},  {u"windows-1250", 1250},
        {u"windows-1251", 1251},  {u"windows-1252", 1252}, {u"windows-1253", 1253}, {u"windows-1257", 1257},
        {u"windows-1258", 1258},  {u"windows-1254", -1},   {u"windows-1255", -1},  {u"windows-1256", -1},
        {u"utf8", -1},            {u"", -1},               {u" utf-8", -1},        {u"utf-8 ", -1},
        {nullptr, -1},
    };
    // The message shows the length of the name, with 0 for null, because a null pointer cannot be
    // made into a string.
    for (auto [name, cp] : rows)
        EXPECT_EQ(codePageFromCharset(name), cp) << (name ? std::u16string(name).size() : 0);
}

} // namespace
