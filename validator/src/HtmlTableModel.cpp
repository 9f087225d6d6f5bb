/*
 * Lays out HTML tables on a grid as their tags arrive, and reports overlapping cells, cells cut
 * off at the end of a row group, rows without a cell, uneven row widths and columns where no cell
 * starts. Open tables form a stack, and calls work on the innermost. Each cell goes to the next
 * column that no cell from an earlier row still covers; this coverage is shared by the cell, row
 * and group steps and emptied when a group ends. Starting a cell or row opens what it needs around
 * it, and ending a group or table closes what is open inside.
 */
#include "HtmlTableModel.h"

#include "Text.h"

#include <algorithm>
#include <cstdint>

namespace zntengine {
namespace {

// Marks a cell with rowspan 0, which has no last row: it is kept out of the ending queue and goes
// only when its group ends.
constexpr size_t kToGroupEnd = SIZE_MAX;

std::u16string count(size_t n)
{
    return number(int64_t(n));
}

} // namespace

void HtmlTableModel::startTable()
{
    tables_.emplace_back();
}

// Only ever adds columns. Those already there keep the element that made them first: two from
// <col> and a third reached by a <td> stay col, col, td, and endTable names them so.
void HtmlTableModel::ensureColumns(Table &t, size_t count, const char *madeBy)
{
    count = std::min(count, kMaxColumns);
    if (t.columnMadeBy.size() < count) {
        t.columnMadeBy.resize(count, madeBy);
        t.cellStarts.resize(count, false);
    }
}

void HtmlTableModel::addColumns(size_t span, std::string_view element)
{
    if (tables_.empty())
        return;
    Table &t = tables_.back();
    // A span of 0 counts as 1, and spans of several elements add up to the width that endRow holds
    // rows against.
    span = std::clamp<size_t>(span, 1, kMaxColSpan);
    t.markupColumns = std::min(t.markupColumns + span, kMaxColumns);
    ensureColumns(t, t.markupColumns, element == "colgroup" ? "colgroup" : "col");
}

void HtmlTableModel::startRowGroup(std::string_view element)
{
    if (tables_.empty())
        return;
    Table &t = tables_.back();
    // A length of 0 says that no tag of its own ended the group. The state is cleared all the
    // same, but cut-off cells, empty rows and row widths go unreported.
    if (t.groupOpen)
        endRowGroup(0, 0);
    t.groupOpen = true;
    t.groupElement = std::string(element);
    t.rowIndex = 0;
}

void HtmlTableModel::startRow()
{
    if (tables_.empty())
        return;
    Table &t = tables_.back();
    if (!t.groupOpen)
        startRowGroup("tbody");
    else if (t.rowOpen)
        endRow(0, 0);
    t.rowOpen = true;
    ++t.rowIndex;
    t.x = 0;
    t.rowWidth = 0;
    t.rowHasCell = false;
    // Cells from above count towards the width even if this row's own cells stop short of them:
    // with one that ends after column 5, a row of two cells is 5 wide.
    if (!t.spanning.ends.empty())
        t.rowWidth = *t.spanning.ends.rbegin();
}

// Adds a cell with delta 1 and takes it out with -1. A block's number changes only when a column
// goes from uncovered to covered or back, so it counts covered columns, not cells. Each removal
// must match one earlier addition, or the counts would wrap below zero.
void HtmlTableModel::cover(Coverage &c, const SpanningCell &cell, int delta)
{
    const size_t first = std::min(cell.first, kMaxColumns);
    const size_t end = std::min(cell.first + cell.width, kMaxColumns);
    if (c.count.size() < end) {
        c.count.resize(end, 0);
        c.fullBlocks.resize((end + kBlock - 1) / kBlock, 0);
    }
    for (size_t column = first; column < end; ++column) {
        uint32_t &n = c.count[column];
        if (delta > 0) {
            if (n++ == 0)
                ++c.fullBlocks[column / kBlock];
        } else if (--n == 0) {
            --c.fullBlocks[column / kBlock];
        }
    }
    if (delta > 0)
        c.ends.insert(cell.first + cell.width);
    else
        c.ends.erase(c.ends.find(cell.first + cell.width));
}

bool HtmlTableModel::covered(const Coverage &c, size_t column)
{
    return column < c.count.size() && c.count[column] > 0;
}

size_t HtmlTableModel::firstUncovered(const Coverage &c, size_t x)
{
    while (x < kMaxColumns && covered(c, x)) {
        const size_t block = x / kBlock;
        // Whole blocks are skipped only from their first column, which keeps wide spans cheap. The
        // last jump may go past kMaxColumns, hence the min at the return.
        if (x % kBlock == 0 && block < c.fullBlocks.size() && c.fullBlocks[block] == kBlock)
            x += kBlock; // every column of the block is covered
        else
            ++x;
    }
    return std::min(x, kMaxColumns);
}

void HtmlTableModel::addCell(size_t colSpan, size_t rowSpan, std::string_view element, size_t at, size_t length)
{
    if (tables_.empty())
        return;
    if (!tables_.back().rowOpen)
        startRow();
    Table &t = tables_.back();
    colSpan = std::clamp<size_t>(colSpan, 1, kMaxColSpan);
    // Has no lower bound of 1, unlike colSpan, because 0 has its own meaning here.
    rowSpan = std::min(rowSpan, kMaxRowSpan);
    if (t.x < kMaxColumns)
        t.x = firstUncovered(t.spanning, t.x);
    const size_t first = t.x;
    // The first column was chosen free, so an overlap can only come later: with column 2 covered
    // from above, a cell at 0 with colspan 3 runs into it. One report per cell is enough.
    for (size_t column = first + 1; column < first + colSpan && column < kMaxColumns; ++column)
        if (covered(t.spanning, column)) {
            report_.add(1, at, length,
                        u"This cell covers a place of the table that a cell spanning rows from above covers too.");
            break;
        }
    const char *madeBy = element == "th" ? "th" : "td";
    ensureColumns(t, first + colSpan, madeBy);
    if (first < t.cellStarts.size())
        t.cellStarts[first] = true;
    t.rowHasCell = true;
    t.x = first + colSpan;
    t.rowWidth = std::max(t.rowWidth, t.x);
    if (rowSpan != 1) {
        // Covers the rows below from the next one on: it ends once rowSpan
        // rows have ended, this one with them.
        Coverage &c = t.spanning;
        // With no row ended yet, rowspan 3 gives until 3, so the cell covers the second and third
        // rows and goes when the third ends.
        const SpanningCell cell{first, colSpan, rowSpan == 0 ? kToGroupEnd : c.rowsEnded + rowSpan};
        cover(c, cell, 1);
        // The queue holds the cell's index, which is the size before push_back and stays valid
        // when the vector grows.
        if (cell.until != kToGroupEnd)
            c.ending.emplace(cell.until, c.cells.size());
        c.cells.push_back(cell);
    }
}

void HtmlTableModel::endRow(size_t at, size_t length)
{
    if (tables_.empty() || !tables_.back().rowOpen)
        return;
    Table &t = tables_.back();
    t.rowOpen = false;
    // The spanning cells: one row fewer to cover each; those done end.
    Coverage &c = t.spanning;
    ++c.rowsEnded;
    while (!c.ending.empty() && c.ending.top().first <= c.rowsEnded) {
        SpanningCell &cell = c.cells[c.ending.top().second];
        c.ending.pop();
        // Keeps endRowGroup from taking the same cell out of the coverage a second time.
        cell.ended = true;
        cover(c, cell, -1);
    }
    if (!t.rowHasCell) {
        t.emptyRows.push_back(t.rowIndex);
        return;
    }
    if (length == 0)
        return; // ended by the table's own end: reported there
    const size_t width = t.rowWidth;
    // Columns given by markup are the measure if there are any. Otherwise it is the first row
    // measured, and firstRowWidth is below 0 until then; it carries over from one row group to the
    // next.
    if (t.markupColumns > 0) {
        if (width > t.markupColumns)
            report_.add(1, at, length,
                        u"This table row is " + count(width) + u" columns wide, more than the " +
                            count(t.markupColumns) + u" columns its <col> and <colgroup> elements give.");
    } else if (t.firstRowWidth < 0) {
        t.firstRowWidth = long(width);
    } else if (width > size_t(t.firstRowWidth)) {
        report_.add(2, at, length,
                    u"This table row is " + count(width) + u" columns wide, more than the " +
                        count(size_t(t.firstRowWidth)) + u" columns of the table's first row.");
    } else if (width < size_t(t.firstRowWidth)) {
        report_.add(2, at, length,
                    u"This table row is " + count(width) + u" columns wide, fewer than the " +
                        count(size_t(t.firstRowWidth)) + u" columns of the table's first row.");
    }
}

void HtmlTableModel::endRowGroup(size_t at, size_t length)
{
    if (tables_.empty() || !tables_.back().groupOpen)
        return;
    Table &t = tables_.back();
    // The open row has to be counted before the rows left are worked out below.
    if (t.rowOpen)
        endRow(at, length);
    const std::u16string group = u"<" + u16(t.groupElement) + u">";
    Coverage &c = t.spanning;
    if (length > 0) {
        for (const SpanningCell &cell : c.cells)
            if (!cell.ended && cell.until != kToGroupEnd) {
                // A rowspan of 5 in the first row of a two-row group leaves 5 - 2 = 3. It cannot
                // be 0, since endRow has ended the cells that were due.
                const size_t rowsLeft = cell.until - c.rowsEnded;
                report_.add(1, at, length,
                            u"A cell spans " + count(rowsLeft) + (rowsLeft == 1 ? u" row" : u" rows") +
                                u" past the end of its " + group + u"; it is cut off there.");
            }
        for (size_t row : t.emptyRows)
            report_.add(1, at, length, u"Row " + count(row) + u" of this " + group + u" has no cell that starts on it.");
    }
    // The columns' counts go back to zero and keep their room for the next
    // group.
    for (const SpanningCell &cell : c.cells)
        if (!cell.ended)
            cover(c, cell, -1);
    // Cells, queue and row count are reset together, as the queue's indexes and the until values
    // mean nothing without the others.
    c.cells.clear();
    c.ending = {};
    c.rowsEnded = 0;
    t.emptyRows.clear();
    t.groupOpen = false;
}

void HtmlTableModel::endTable(size_t at, size_t length)
{
    if (tables_.empty())
        return;
    endRowGroup(at, length);
    const Table &t = tables_.back();
    // Columns no cell is anchored in, a run of them in one message.
    for (size_t column = 0; column < t.cellStarts.size();) {
        if (t.cellStarts[column]) {
            ++column;
            continue;
        }
        // A run goes on only while the same element made the columns, since the message names one.
        // Indexes 2 to 4 read as "Columns 3 to 5".
        size_t last = column;
        while (last + 1 < t.cellStarts.size() && !t.cellStarts[last + 1] &&
               std::string_view(t.columnMadeBy[last + 1]) == t.columnMadeBy[column])
            ++last;
        const std::u16string madeBy = u"<" + u16(t.columnMadeBy[column]) + u">";
        if (last == column)
            report_.add(1, at, length,
                        u"Column " + count(column + 1) + u" of this table (made by " + madeBy +
                            u") has no cell that starts in it.");
        else
            report_.add(1, at, length,
                        u"Columns " + count(column + 1) + u" to " + count(last + 1) + u" of this table (made by " +
                            madeBy + u") have no cell that starts in them.");
        column = last + 1;
    }
    // Comes last because t refers to this entry; the table around it, if any, then goes on where
    // it was.
    tables_.pop_back();
}

} // namespace zntengine
