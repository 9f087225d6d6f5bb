// The table model of HTML tables, built as the element tree grows: where
// each cell is anchored, how wide each row is, which rows and columns no
// cell starts in, cells that span past their row group or cover the same
// place. Tables nest: the innermost open one is the one being built.
#pragma once

#include "HtmlConformance.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <set>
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
    // no longer followed (nor cells that cover them from rows above).
    static constexpr size_t kMaxColSpan = 1000;
    static constexpr size_t kMaxRowSpan = 65534;
    static constexpr size_t kMaxColumns = 65536;

private:
    struct SpanningCell {
        size_t first, width; // columns
        size_t until;        // the count of ended rows at which it stops covering; SIZE_MAX: the group's end
        bool ended = false;
    };
    // The cells of the open row group that cover rows below their own, in
    // the order they were met; each covered column counts the cells over it,
    // so that a row's cells find their place without a look at every
    // spanning cell (a page can hold tens of thousands of them).
    struct Coverage {
        std::vector<SpanningCell> cells;  // ended ones too, until the group ends
        std::priority_queue<std::pair<size_t, size_t>, std::vector<std::pair<size_t, size_t>>,
                            std::greater<>>
            ending;                        // (until, index in cells) of the cells that end
        std::multiset<size_t> ends;        // first + width of the cells still covering
        std::vector<uint32_t> count;       // by column, below kMaxColumns: the cells covering it
        std::vector<uint16_t> fullBlocks;  // by block of kBlock columns: how many of them are covered
        size_t rowsEnded = 0;              // rows of the open group that have ended
    };
    static constexpr size_t kBlock = 256;
    struct Table {
        std::vector<const char *> columnMadeBy; // the element that made each column
        std::vector<bool> cellStarts;           // a cell is anchored in the column
        size_t markupColumns = 0;               // from <col> and <colgroup>
        long firstRowWidth = -1;
        bool groupOpen = false, rowOpen = false;
        std::string groupElement;
        size_t rowIndex = 0;                    // 1-based within the group, of the open row
        std::vector<size_t> emptyRows;          // of the open group: rows no cell starts on
        Coverage spanning;                      // cells covering rows below the open one
        size_t x = 0;                           // next free column on the open row
        size_t rowWidth = 0;
        bool rowHasCell = false;
    };

    void ensureColumns(Table &t, size_t count, const char *madeBy);
    // Adds (delta 1) or takes away (-1) a spanning cell's columns.
    static void cover(Coverage &c, const SpanningCell &cell, int delta);
    static bool covered(const Coverage &c, size_t column);
    // The first column from x on that no spanning cell covers, or kMaxColumns.
    static size_t firstUncovered(const Coverage &c, size_t x);

    ConformanceReport &report_;
    std::vector<Table> tables_;
};

} // namespace zntengine
