// The tips of the day: read from the program folder's Tips.txt, one tip a
// paragraph (paragraphs split by an empty line), and the index arithmetic
// of the tips window.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace vandrel::mainwindow {

// The tips of the text, in order; an empty text gives none.
std::vector<std::u16string> parseTips(const QString &text);
// The tips file of the program folder (empty when it cannot be read).
std::vector<std::u16string> loadTips(const QString &programFolder);

// The tip shown after index, wrapping past the last to the first; a stored
// index at or past count counts as the last.
int nextTipIndex(int index, int count);
int previousTipIndex(int index, int count);
// "Tip #n of count".
QString tipCaption(int index, int count);

} // namespace vandrel::mainwindow
