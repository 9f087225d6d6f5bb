// A generated web page mixing HTML, CSS, JavaScript and PHP, for the
// equivalence tests and the benchmarks. Deterministic for a given seed.
#pragma once

#include <random>
#include <string>

namespace vandrel::test {

// Returns a block of exactly 31 lines, each ended by a line break. The number i goes into names,
// ids and values, so blocks differ in text but not in length. mixedPage counts on the 31: a line
// added or removed here must be matched there.
inline std::string mixedPageBlock(int i)
{
    const std::string n = std::to_string(i);
    return "<div class=\"section-" + n + "\" id='s" + n + "'>\n"
           "  <!-- section " + n + " starts\n"
           "       and the comment runs on -->\n"
           "  <ul>\n"
           "    <li><a href=\"/page?id=" + n + "&amp;x=1\">Link &copy; " + n + "</a></li>\n"
           "    <li>Plain text with <b>bold</b> and <i>italic</i></li>\n"
           "  </ul>\n"
           "  <style type=\"text/css\">\n"
           "    .section-" + n + " > p { color: #336699; margin: 0 4px; }\n"
           "    /* a style comment\n"
           "       over two lines */\n"
           "    a:hover { text-decoration: underline; }\n"
           "  </style>\n"
           "  <script type=\"text/javascript\">\n"
           "    function show" + n + "(a, b) {\n"
           "      var total = a + b * " + n + ";\n"
           "      if (total > 10) { return \"big \\\"value\\\"\"; }\n"
           "      /* block comment */ return 'small';\n"
           "    }\n"
           "  </script>\n"
           "  <?php\n"
           "    $count = " + n + "; // counter\n"
           "    foreach ($items as $item) {\n"
           "      echo \"<p>\" . $item . \"</p>\";\n"
           "    }\n"
           "    $text = <<<EOT\n"
           "  Heredoc $count lines\n"
           "  EOT;\n"
           "  ?>\n"
           "  <p>Paragraph " + n + " &lt; done &gt;</p>\n"
           "</div>\n";
}

// About `lines` lines of page, ending without a line break.
inline std::string mixedPage(int lines)
{
    std::string out = "<!DOCTYPE html>\n<html>\n<head><title>Test page</title></head>\n<body>\n";
    int i = 0;
    // The opening text above is four lines long.
    int count = 4;
    // Two lines are kept back for the closing tags. Blocks are added whole, so the page may run up
    // to 30 lines over: for 100 lines, count goes 4, 35, 66, 97, 128, and the page has 130. With 6
    // or less no block is added and the page has 6 lines.
    while (count < lines - 2) {
        out += mixedPageBlock(i++);
        count += 31;
    }
    out += "</body>\n</html>";
    return out;
}

} // namespace vandrel::test
