// The table model of HTML tables, built as the element tree grows: where
// each cell is anchored, how wide each row is, which rows and columns no
// cell starts in, cells that span past their row group or cover the same
// place. Tables nest: the innermost open one is the one being built.
#pragma once

#include "HtmlConformance.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine {

class HtmlTableModel {
public:
    explicit HtmlTableModel(ConformanceReport &report) : report_(report) {}

    // A <table> opens; it closes at the token at [at, at + length).
    void startTable();
    void endTable(size_t at, size_t length);
    bool inTable() const { return !tables_.empty(); }

    // Columns given by <col span> or by a <colgroup span> without <col>.
    void addColumns(size_t span, std::string_view element);
    // <thead>, <tbody> or <tfoot>; rows outside one form a row group of
    // their own, as a browser's implied <tbody>.
    void startRowGroup(std::string_view element);
    void endRowGroup(size_t at, size_t length);
    void startRow();
    void endRow(size_t at, size_t length);
    // A <td> or <th> whose start tag is at [at, at + length); rowSpan 0
    // spans to the end of the row group.
    void addCell(size_t colSpan, size_t rowSpan, std::string_view element, size_t at, size_t length);

    // The values HTML allows, and the column count past which columns are
    // no longer followed.
    static constexpr size_t kMaxColSpan = 1000;
    static constexpr size_t kMaxRowSpan = 65534;
    static constexpr size_t kMaxColumns = 65536;

private:
    struct SpanningCell {
        size_t first, width; // columns
        size_t rowsLeft;     // rows below the current one it still covers; SIZE_MAX to the group's end
    };
    struct Table {
        std::vector<const char *> columnMadeBy; // the element that made each column
        std::vector<bool> cellStarts;           // a cell is anchored in the column
        size_t markupColumns = 0;               // from <col> and <colgroup>
        long firstRowWidth = -1;
        bool groupOpen = false, rowOpen = false;
        std::string groupElement;
        size_t rowIndex = 0;                    // 1-based within the group, of the open row
        std::vector<size_t> emptyRows;          // of the open group: rows no cell starts on
        std::vector<SpanningCell> spanning;     // cells covering rows below the open one
        size_t x = 0;                           // next free column on the open row
        size_t rowWidth = 0;
        bool rowHasCell = false;
    };

    void ensureColumns(Table &t, size_t count, const char *madeBy);
    bool covered(const Table &t, size_t column) const;

    ConformanceReport &report_;
    std::vector<Table> tables_;
};

} // namespace zntengine
