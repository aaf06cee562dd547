// GridModelBreakpoint: the breakpoints of one program tab, kept ascending
// by line, and the row model of the Breakpoint grid.
#pragma once

#include "views/RkGridView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBreakPointObject : public TRkRowObject {
public:
    std::int32_t Line = 0;  // 1-based editor line
    // The server accepted this breakpoint (status 0); never reset.
    bool Accepted = false;
    // A disabled breakpoint stays in the list but is not installed.
    bool Enabled = true;
    // A PL/SQL condition over the variables in scope: the program stops
    // here only when it holds (empty: always).
    std::string Condition;
    // Stop from this pass on (passes where the condition held); 0: every pass.
    int HitCount = 0;
    // Passes counted in the current debug run.
    int Hits = 0;
};

// Grid columns: "Index" (GetCellValue 0: row + 1), "Line" (GetCellValue 1),
// "OX" (GetCellText: "O" accepted, "X" not). Nothing is editable.
class TBreakPointModel : public TDefaultModel {
public:
    int GetRowCount() const override;
    // "O" or "X" whatever the column.
    std::string GetCellText(int column, int row) const override;
    std::int32_t GetCellValue(int column, int row) const override;
    // Disabled breakpoints' rows are grey.
    TColor GetCellColor(int column, int row) const override;
    // Null outside the rows.
    TBreakPointObject* GetItem(int row) const override;

    // False for Line <= 0; searches from the last item to the first.
    bool HasBreakpoint(std::int32_t line) const;
    // The breakpoint on a line; null when none.
    TBreakPointObject* Find(std::int32_t line) const;
    // Removes the breakpoint on Line, or inserts a new one in line order.
    // Lines <= 0 are ignored.
    void Toggle(std::int32_t line);
    // Removes every breakpoint.
    void Clear() { Items_.clear(); }
    // Used by Toggle; neither keeps the order.
    TBreakPointObject* AddBreakpoint(std::int32_t line);
    TBreakPointObject* InsertBreakpoint(int index, std::int32_t line);

    // Ascending by Line, no two with the same Line.
    const std::vector<std::unique_ptr<TBreakPointObject>>& Items() const { return Items_; }

private:
    std::vector<std::unique_ptr<TBreakPointObject>> Items_;
};
