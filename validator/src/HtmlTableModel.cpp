#include "HtmlTableModel.h"

#include "Text.h"

#include <algorithm>
#include <cstdint>

namespace zntengine {
namespace {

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
    span = std::clamp<size_t>(span, 1, kMaxColSpan);
    t.markupColumns = std::min(t.markupColumns + span, kMaxColumns);
    ensureColumns(t, t.markupColumns, element == "colgroup" ? "colgroup" : "col");
}

void HtmlTableModel::startRowGroup(std::string_view element)
{
    if (tables_.empty())
        return;
    Table &t = tables_.back();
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
    for (const SpanningCell &c : t.spanning)
        t.rowWidth = std::max(t.rowWidth, c.first + c.width);
}

bool HtmlTableModel::covered(const Table &t, size_t column) const
{
    return std::any_of(t.spanning.begin(), t.spanning.end(), [&](const SpanningCell &c) {
        return c.rowsLeft > 0 && column >= c.first && column < c.first + c.width;
    });
}

void HtmlTableModel::addCell(size_t colSpan, size_t rowSpan, std::string_view element, size_t at, size_t length)
{
    if (tables_.empty())
        return;
    if (!tables_.back().rowOpen)
        startRow();
    Table &t = tables_.back();
    colSpan = std::clamp<size_t>(colSpan, 1, kMaxColSpan);
    rowSpan = std::min(rowSpan, kMaxRowSpan);
    while (t.x < kMaxColumns && covered(t, t.x))
        ++t.x;
    const size_t first = t.x;
    for (size_t column = first + 1; column < first + colSpan; ++column)
        if (covered(t, column)) {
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
    if (rowSpan != 1)
        // Covers the rows below from the next one on (rowsLeft counts them
        // once this row has ended).
        t.spanning.push_back(SpanningCell{first, colSpan, rowSpan == 0 ? kToGroupEnd : rowSpan});
}

void HtmlTableModel::endRow(size_t at, size_t length)
{
    if (tables_.empty() || !tables_.back().rowOpen)
        return;
    Table &t = tables_.back();
    t.rowOpen = false;
    // The spanning cells: one row fewer to cover each.
    for (SpanningCell &c : t.spanning)
        if (c.rowsLeft != kToGroupEnd && c.rowsLeft > 0)
            --c.rowsLeft;
    t.spanning.erase(std::remove_if(t.spanning.begin(), t.spanning.end(),
                                    [](const SpanningCell &c) { return c.rowsLeft == 0; }),
                     t.spanning.end());
    if (!t.rowHasCell) {
        t.emptyRows.push_back(t.rowIndex);
        return;
    }
    if (length == 0)
        return; // ended by the table's own end: reported there
    const size_t width = t.rowWidth;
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
    if (t.rowOpen)
        endRow(at, length);
    const std::u16string group = u"<" + u16(t.groupElement) + u">";
    if (length > 0) {
        for (const SpanningCell &c : t.spanning)
            if (c.rowsLeft != kToGroupEnd)
                report_.add(1, at, length,
                            u"A cell spans " + count(c.rowsLeft) + (c.rowsLeft == 1 ? u" row" : u" rows") +
                                u" past the end of its " + group + u"; it is cut off there.");
        for (size_t row : t.emptyRows)
            report_.add(1, at, length, u"Row " + count(row) + u" of this " + group + u" has no cell that starts on it.");
    }
    t.spanning.clear();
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
    tables_.pop_back();
}

} // namespace zntengine
