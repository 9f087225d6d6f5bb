/*
 * Prints an editor view by loading its text into an off-screen Scintilla widget and running the
 * QScintilla printer over that copy twice. The first run counts the pages and draws none; the
 * second draws the chosen pages, each with a footer naming the page total. fillCopy decides which
 * text and line numbers reach the copy, and printRange calls back into formatPage for each page,
 * where counting_ tells the two runs apart. The settings text carries page size, orientation and
 * margins out of the printer and back in.
 */
#include "mainwindow/EditorPrinter.h"

#include <Qsci/qsciscintilla.h>

#include <QFontMetrics>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <climits>

namespace vandrel::mainwindow {

namespace {

using Sci = QsciScintillaBase;

// Scintilla's text range as its styled-text message reads it.
struct StyledRange {
    // Byte positions, not characters; cpMax is one past the last byte.
    long cpMin;
    long cpMax;
    // The caller's buffer: two bytes for each document byte, then two closing zeros.
    char *text;
};

// A style number is stored in one byte, so this covers 0 to 255.
constexpr int kStyleCount = 256;
constexpr int kLineNumberStyle = 33; // the line-number margin's style

// Every style of the source view, so the copy prints in the same colours.
void copyStyles(const QsciScintilla &source, QsciScintilla &copy)
{
    // Getter and setter pairs for the numeric attributes; the font name is a string and is copied
    // separately below.
    static const std::pair<unsigned, unsigned> attributes[] = {
        {Sci::SCI_STYLEGETFORE, Sci::SCI_STYLESETFORE},
        {Sci::SCI_STYLEGETBACK, Sci::SCI_STYLESETBACK},
        {Sci::SCI_STYLEGETBOLD, Sci::SCI_STYLESETBOLD},
        {Sci::SCI_STYLEGETITALIC, Sci::SCI_STYLESETITALIC},
        {Sci::SCI_STYLEGETUNDERLINE, Sci::SCI_STYLESETUNDERLINE},
        {Sci::SCI_STYLEGETEOLFILLED, Sci::SCI_STYLESETEOLFILLED},
        {Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::SCI_STYLESETSIZEFRACTIONAL},
        {Sci::SCI_STYLEGETWEIGHT, Sci::SCI_STYLESETWEIGHT},
        {Sci::SCI_STYLEGETCASE, Sci::SCI_STYLESETCASE},
    };
    for (int style = 0; style < kStyleCount; ++style) {
        for (const auto &[get, set] : attributes)
            copy.SendScintilla(set, style, source.SendScintilla(get, style));
        char font[256] = {};
        // A style without a font name is skipped, so the copy keeps its own font there.
        if (source.SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(style), static_cast<void *>(font)) > 0)
            copy.SendScintilla(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(style), static_cast<const char *>(font));
    }
}

// Returns alternating character and style bytes for start up to, not including, end. Three
// document bytes need a buffer of 8, of which the closing two zeros are cut off, leaving 6.
QByteArray styledBytes(const QsciScintilla &source, long start, long end)
{
    QByteArray buffer(int(2 * (end - start) + 2), '\0');
    StyledRange range{start, end, buffer.data()};
    source.SendScintilla(Sci::SCI_GETSTYLEDTEXT, 0UL, static_cast<void *>(&range));
    buffer.truncate(int(2 * (end - start)));
    return buffer;
}

// The original line number in front of a line, in the line-number style, for
// a copy that leaves folded lines out.
QByteArray numberPrefix(int line, int width)
{
    const QByteArray digits = QByteArray::number(line + 1).rightJustified(width, ' ') + "  ";
    QByteArray styled;
    for (char c : digits) {
        styled.append(c);
        styled.append(char(kLineNumberStyle));
    }
    return styled;
}

// Fills the print-only copy; false when there is nothing to print.
bool fillCopy(QWidget *view, QsciScintilla &copy, const PrintOptions &options, bool &numbersInText)
{
    numbersInText = false;
    if (auto *source = qobject_cast<QsciScintilla *>(view)) {
        const long length = source->SendScintilla(Sci::SCI_GETLENGTH);
        if (length <= 0)
            return false;
        // Text not yet on screen gets its colours first.
        source->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
        copyStyles(*source, copy);
        copy.setTabWidth(source->tabWidth());
        const int lines = source->lines();
        // Digits of the highest line number, so all the prefixes are equally wide and the text
        // stays aligned.
        const int width = int(QByteArray::number(lines).size());
        QByteArray styled;
        // Adjacent lines are gathered into one run and fetched together; -1 means no run is open
        // yet. With lines at bytes 0-10, 10-20, 20-30 and 30-40 and the third one folded away, the
        // runs are 0-20 and 30-40.
        long runStart = -1;
        long runEnd = 0;
        for (int line = 0; line < lines; ++line) {
            if (!options.hiddenText && !source->SendScintilla(Sci::SCI_GETLINEVISIBLE, line)) {
                continue;
            }
            const long start = source->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
            // The last line has no following line to end it, so the document length does.
            const long end = line + 1 < lines ? source->SendScintilla(Sci::SCI_POSITIONFROMLINE, line + 1) : length;
            // With folded lines left out, the copy's own margin would number the remaining lines
            // consecutively. The original numbers therefore go into the text, line by line.
            if (options.lineNumbers && !options.hiddenText) {
                styled.append(numberPrefix(line, width));
                styled.append(styledBytes(*source, start, end));
                continue;
            }
            if (runStart >= 0 && start == runEnd) {
                runEnd = end;
                continue;
            }
            if (runStart >= 0)
                styled.append(styledBytes(*source, runStart, runEnd));
            runStart = start;
            runEnd = end;
        }
        // The loop stores a run when the next one begins, so the last run is still waiting here.
        if (runStart >= 0)
            styled.append(styledBytes(*source, runStart, runEnd));
        numbersInText = options.lineNumbers && !options.hiddenText;
        if (styled.isEmpty())
            return false;
        // The length counts style bytes as well as characters.
        copy.SendScintilla(Sci::SCI_ADDSTYLEDTEXT, static_cast<unsigned long>(styled.size()),
                           static_cast<void *>(styled.data()));
        return true;
    }
    if (auto *pane = qobject_cast<QPlainTextEdit *>(view)) {
        const QString text = pane->toPlainText();
        if (text.isEmpty())
            return false;
        // Style 32 is Scintilla's default style. SCI_STYLECLEARALL copies it to the other styles,
        // so its font and size must be set before that call.
        copy.SendScintilla(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(32),
                           pane->font().family().toUtf8().constData());
        copy.SendScintilla(Sci::SCI_STYLESETSIZE, 32, std::max(1, pane->font().pointSize()));
        copy.SendScintilla(Sci::SCI_STYLECLEARALL);
        copy.setText(text);
        return true;
    }
    return false;
}

} // namespace

EditorPrinter::EditorPrinter() : QsciPrinter(QPrinter::HighResolution)
{
    applyDefaultSettings();
}

void EditorPrinter::applyDefaultSettings()
{
    setPageOrientation(QPageLayout::Portrait);
    setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
}

// Returns the page count, 0 when there is nothing to print, or -1 when the painter cannot start on
// this printer.
int EditorPrinter::printView(QWidget *view)
{
    setDocName(title_); // a change of output format forgets it
    QPainter painter;
    if (!painter.begin(this))
        return -1;
    const int pages = printView(view, painter);
    painter.end();
    return pages;
}

// Expects a painter that has already begun and leaves ending it to the caller.
int EditorPrinter::printView(QWidget *view, QPainter &painter)
{
    footers_.clear();
    QsciScintilla copy;
    bool numbersInText = false;
    if (!fillCopy(view, copy, options_, numbersInText))
        return 0;
    for (int margin = 0; margin < 5; ++margin)
        copy.setMarginWidth(margin, 0);
    if (options_.lineNumbers && !numbersInText) {
        copy.setMarginType(0, QsciScintilla::NumberMargin);
        // The margin is as wide as one digit more than the line count needs: 120 lines give
        // "9999".
        copy.setMarginWidth(0, QString(int(QString::number(copy.lines()).size()) + 1, QLatin1Char('9')));
    }
    copy.setWhitespaceVisibility(options_.specialChars ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    copy.setEolVisibility(options_.specialChars);
    // Pages are white: the text keeps the scheme's colours, and neither the
    // editor's background nor a style's own comes onto the paper.
    copy.SendScintilla(Sci::SCI_SETPRINTCOLOURMODE, static_cast<unsigned long>(Sci::SC_PRINT_COLOURONWHITE));

    // A sizing pass first, so that every footer can name the page count.
    const QPageRanges chosen = pageRanges();
    counting_ = true;
    pageCount_ = 0;
    // A start page no document reaches, so pages are laid out but not drawn. This overwrites the
    // user's page range, which is why it is saved above and put back before the second run.
    setFromTo(INT_MAX / 2, INT_MAX / 2);
    printRange(&copy, painter);
    setPageRanges(chosen);
    counting_ = false;
    printRange(&copy, painter);
    // The total for the whole text, even when the chosen range prints fewer pages.
    return pageCount_;
}

void EditorPrinter::formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr)
{
    const QFont font(QStringLiteral("Sans Serif"), 8);
    const QFontMetrics metrics(font, painter.device());
    const int height = metrics.height();
    // Takes off one line of gap and one for the footer. Both runs must shrink the area equally, or
    // the page breaks would differ from the counted ones.
    area.setBottom(area.bottom() - 2 * height);
    if (counting_) {
        pageCount_ = std::max(pageCount_, pagenr);
        return;
    }
    // Pages outside the chosen range are laid out too, but get no footer.
    if (!drawing)
        return;
    const QString footer = QString::fromStdU16String(printFooter(pagenr, pageCount_, title_.toStdU16String()));
    // Keeps the footer's font and pen from carrying over into the page text.
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(area.left(), area.bottom() + height, area.width(), height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, footer);
    painter.restore();
    footers_.append(footer);
}

// Gives, for example, "PageSize=A4;Orientation=Portrait;Margins=0.5,0.5,0.5,0.5", with margins in
// inches as left, top, right, bottom.
QString EditorPrinter::settingsText() const
{
    const QPageLayout layout = pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    return QStringLiteral("PageSize=%1;Orientation=%2;Margins=%3,%4,%5,%6")
        .arg(layout.pageSize().key(),
             layout.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"))
        .arg(margins.left())
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom());
}

// Everything is parsed and checked before the first setter runs, so a refused text leaves the
// printer unchanged. Parts may come in any order, and a repeated name takes its last value.
bool EditorPrinter::applySettingsText(const QString &text)
{
    QString sizeKey, orientation;
    QStringList margins;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Refuses a part with no name or no equals sign, which includes empty text and a trailing
        // semicolon.
        if (equals <= 0)
            return false;
        const QString name = part.left(equals);
        const QString value = part.mid(equals + 1);
        if (name == QLatin1String("PageSize"))
            sizeKey = value;
        else if (name == QLatin1String("Orientation"))
            orientation = value;
        else if (name == QLatin1String("Margins"))
            margins = value.split(QLatin1Char(','));
        else
            return false;
    }
    std::optional<QPageSize> size;
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize candidate(static_cast<QPageSize::PageSizeId>(id));
        if (candidate.key() == sizeKey) {
            size = candidate;
            break;
        }
    }
    if (!size || (orientation != QLatin1String("Portrait") && orientation != QLatin1String("Landscape")) ||
        margins.size() != 4)
        return false;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = margins[i].toDouble(&ok);
        // Margins from 0 to 5 inches inclusive are accepted; 6 or -1 refuses the whole text.
        if (!ok || values[i] < 0 || values[i] > 5)
            return false;
    }
    // Size and orientation go first because Qt checks margins against the current page.
    setPageSize(*size);
    setPageOrientation(orientation == QLatin1String("Landscape") ? QPageLayout::Landscape : QPageLayout::Portrait);
    setPageMargins(QMarginsF(values[0], values[1], values[2], values[3]), QPageLayout::Inch);
    return true;
}

} // namespace vandrel::mainwindow
