// A Scintilla document seen as the scheme parser's text source: lines, UTF-16
// line starts and lengths, and each line's characters decoded from UTF-8.
#pragma once

#include "schemes/ParserTextSource.h"

#include <string>
#include <vector>

class QsciScintillaBase;

namespace vandrel {

class SciTextSource : public schemes::ParserTextSource {
public:
    explicit SciTextSource(QsciScintillaBase *editor);
    ~SciTextSource() override;

    int lineCount() const override;
    int lineStart(int line) const override;
    int lineLength(int line) const override;
    const char16_t *lineChars(int line) override;
    int totalCount() const override;

    // Bytes of the UTF-8 run of a line from UTF-16 column a to b (columns
    // counted from the line start); a boundary inside a surrogate pair gives
    // the pair's bytes to the run holding the high surrogate.
    int bytesOfRun(int line, int a, int b);
    long bytePositionOfLine(int line) const;

private:
    void decode(int line);
    QsciScintillaBase *editor_;
    int decodedLine_ = -1;
    std::u16string chars_;
    std::vector<int> byteOffsets_; // per UTF-16 column, plus one past the end
    bool ascii_ = true;
};

} // namespace vandrel
