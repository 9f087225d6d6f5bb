// Colours and folds a view's text through its document's scheme parser.
// The parser belongs to the document; a lexer serves one view.
#pragma once

#include "platform/ImmediateStyling.h"
#include "schemes/TLMDEditParser.h"

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintillabase.h>
#include <QByteArray>
#include <string>
#include <vector>

namespace vandrel {

class SciTextSource;

class SchemeLexer : public QsciLexerCustom, public ImmediateStyling {
    Q_OBJECT
public:
    SchemeLexer(schemes::TLMDEditParser *parser, SciTextSource *source, QObject *parent = nullptr);
    ~SchemeLexer() override;

    const char *language() const override { return "Scheme"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;
    const char *wordCharacters() const override;
    // Also follows the editor's changes to very long lines (see
    // followLongLine).
    void setEditor(QsciScintilla *editor) override;
    // Word separators of the document's file type (printable ASCII minus
    // these and blanks make the word characters).
    void setDelimiters(const QString &delimiters);

    // Forwards the editor's text changes to the parser (insertions and
    // deletions only, undo and redo included).
    void watchChanges(QsciScintillaBase *editor);

    // Applies a style the table just allocated; style 0 (nothing set) and
    // Scintilla's default style take the lexer's defaults.
    void applyStyle(int number);
    // The font, text colour and paper of the text no scheme attribute sets,
    // given to every style: the attributes keep only their own colours and
    // font styles on top of them.
    void setBaseLook(const QFont &font, const QColor &text, const QColor &paper);
    // A background a scheme gives (the faint tint of a script or style
    // region, written for white paper) over the paper the view has: the same
    // difference from it as the scheme's colour has from white.
    QColor shadeOfPaper(const QColor &shade) const;

    // Points the lexer at another document's parser (a view that shows
    // another document keeps its lexer: setting a new one would restyle the
    // whole text at once). The text source stays: it reads the view.
    void setParser(schemes::TLMDEditParser *parser);
    // A change at `position` falls on a line so long that the lexer styles
    // it as soon as it changes (see followLongLine).
    bool stylesAtOnce(long position) const override;
    // Inserts through the lexer's editor and styles the line right after,
    // before the editor lays it out: the same styles as when the editor
    // tells of the change, without the cost of that notice.
    void insertAtOnce(long position, const QByteArray &bytes) override;
    void deleteAtOnce(long position, long length) override;

private:
    void onModified(int position, int modificationType, const char *text, int length, int linesAdded, int line,
                    int foldNow, int foldPrev, int token, int annotationLinesAdded);
    void updateFoldLevels(int first, int last);
    // Before a change at `position`: the line after its line is painted
    // with it (see the definition).
    void paintLineAfter(int position);
    void followLongLine(int position, int modificationType, int length, int linesAdded);
    // Styles the long line `line` after a change at `position` that added
    // `linesAdded` lines.
    void styleChangedLongLine(int line, int position, int linesAdded);
    void beginOwnEdit();
    void endOwnEdit();
    // Ends the change under way on a long line: the editor's notices as
    // they were before it.
    void endChange(QsciScintilla *editor);
    void flushStyles();
    schemes::TLMDEditParser *parser_;
    SciTextSource *source_;
    QByteArray wordChars_;
    std::string styles_; // one style byte per text byte; used_ of them not yet handed over
    size_t used_ = 0;
    std::vector<int> depths_; // fold depths of the lines being levelled
    QMetaObject::Connection longLineChanges_;
    // A change under way on a very long line: the line, and the editor's
    // notice mask from before the change (-1 while none is under way).
    int changingLine_ = -1;
    unsigned long maskBefore_ = 0;
    // An edit of a long line: the line (-1: none, or the line was not
    // styled whole before it), where in the line's bytes it falls and how
    // many bytes it added (taken away: below zero). The one under way, and
    // the one the line is being styled for.
    struct LineEdit {
        int line = -1;
        long at = 0;
        long added = 0;
    };
    LineEdit changingEdit_;
    LineEdit edit_;
    // A change made through insertAtOnce or deleteAtOnce: the editor's
    // line count before it, and where the change under way falls (-1 while
    // none is).
    bool ownEdit_ = false;
    long ownEditLines_ = 0;
    int ownEditPosition_ = -1;
};

} // namespace vandrel
