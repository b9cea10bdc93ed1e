// A grid of text cells with fixed (header) rows and columns at the top and
// left, a current cell (Row, Col) and a selection that runs from the current
// cell to (RowSel, ColSel). RowColChange is raised whenever the current cell
// changes, from code or by the user; SelChange whenever the selection does.
// Column widths are in twips, as the grid keeps them.
//
// Rows that do not fit scroll under the fixed ones: TopRow is the first
// shown, a current row that moves is scrolled into view, and a vertical
// scroll bar (when ScrollBars allows one) appears once the rows do not fit.
// The arrow keys move the current cell, Page Up and Down by the rows in
// view, Home and End to the first and last row; a click on the scroll bar
// moves the view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/forms/Control.h"
#include "host/forms/Painting.h"

namespace forms {

enum GridAlignment : std::int16_t {
  flexAlignLeftTop = 0,
  flexAlignLeftCenter = 1,
  flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3,
  flexAlignCenterCenter = 4,
  flexAlignCenterBottom = 5,
  flexAlignRightTop = 6,
  flexAlignRightCenter = 7,
  flexAlignRightBottom = 8,
  flexAlignGeneral = 9,
};

enum ScrollBarsConstants : std::int16_t {
  flexScrollBarNone = 0,
  flexScrollBarHorizontal = 1,
  flexScrollBarVertical = 2,
  flexScrollBarBoth = 3
};

class Grid : public Control {
 public:
  explicit Grid(Container& Parent, std::string Name = {});

  // At least one row or column more than the fixed ones (error 30009 or
  // 30010 otherwise); the current cell moves inside.
  std::int32_t Rows() const { return static_cast<std::int32_t>(m_Cells.size()); }
  void SetRows(std::int32_t Rows);
  std::int32_t Cols() const { return m_Cols; }
  void SetCols(std::int32_t Cols);
  std::int32_t FixedRows() const { return m_FixedRows; }
  void SetFixedRows(std::int32_t Fixed);
  std::int32_t FixedCols() const { return m_FixedCols; }
  void SetFixedCols(std::int32_t Fixed);

  // A cell outside the grid raises error 381.
  std::string TextMatrix(std::int32_t Row, std::int32_t Col) const;
  void SetTextMatrix(std::int32_t Row, std::int32_t Col, std::string Text);
  // The current cell's text.
  std::string Text() const { return TextMatrix(m_Row, m_Col); }
  void SetText(std::string Text) { SetTextMatrix(m_Row, m_Col, std::move(Text)); }

  // The current cell: a fixed row or column, or one outside the grid,
  // raises error 30009 (row) or 30010 (column). Moving it collapses the
  // selection onto it.
  std::int32_t Row() const { return m_Row; }
  void SetRow(std::int32_t Row);
  std::int32_t Col() const { return m_Col; }
  void SetCol(std::int32_t Col);
  std::int32_t RowSel() const { return m_RowSel; }
  void SetRowSel(std::int32_t Row);
  std::int32_t ColSel() const { return m_ColSel; }
  void SetColSel(std::int32_t Col);

  // Twips; -1 for the default width.
  std::int32_t ColWidth(std::int32_t Col) const;
  void SetColWidth(std::int32_t Col, std::int32_t Twips);
  std::int16_t ColAlignment(std::int32_t Col) const;
  void SetColAlignment(std::int32_t Col, std::int16_t Alignment);
  std::int16_t ScrollBars() const { return m_ScrollBars; }
  void SetScrollBars(std::int16_t Bars) { m_ScrollBars = Bars; }

  // The first row shown under the fixed rows; set, it is held where the
  // last rows still fill the grid.
  std::int32_t TopRow() const { return m_TopRow; }
  void SetTopRow(std::int32_t Row);
  // Whether the row shows whole (fixed rows always do).
  bool RowIsVisible(std::int32_t Row) const;
  // Whether the vertical scroll bar shows.
  bool ShowsVerticalScrollBar() const;

  // Adds a row at Index (the end by default); the item's tabs separate the
  // texts of its columns. An index outside 0 to Rows raises error 381.
  void AddItem(const std::string& Item, std::int32_t Index = -1);
  // Removes a row; removing the last row that is not fixed raises error
  // 30015, a fixed row 30009, a row outside the grid 381.
  void RemoveItem(std::int32_t Index);
  // Empties every cell; the rows and columns stay.
  void Clear();

  com::Event<> RowColChange;
  com::Event<> SelChange;
  com::Event<> Click;
  com::Event<> DblClick;

  // The user clicks a cell (taking the focus first) or double-clicks it;
  // false when the grid could not be reached, the focus stayed elsewhere or
  // the cell is fixed.
  bool SimulateClick(std::int32_t Row, std::int32_t Col);
  bool SimulateDblClick(std::int32_t Row, std::int32_t Col);

  bool CanTakeFocus() const override { return true; }
  void Draw(Surface& S) override;
  bool ScrollsItsText() const override { return true; }

 protected:
  void OnMouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void OnKeyDown(std::int16_t* KeyCode, std::int16_t Shift) override;
  void Resized() override {
    SetTopRow(m_TopRow);
    ShowRow(m_Row);
  }

 private:
  void CheckCell(std::int32_t Row, std::int32_t Col) const;
  void MoveCurrent(std::int32_t Row, std::int32_t Col);
  void Reshape();
  // The rows below the fixed ones that fit whole; at least one.
  std::int32_t RowsInView() const;
  painting::VerticalScrollBar ScrollBar() const;
  // Scrolls as little as shows the row whole.
  void ShowRow(std::int32_t Row);

  std::vector<std::vector<std::string>> m_Cells;
  std::int32_t m_Cols = 2;
  std::int32_t m_FixedRows = 1;
  std::int32_t m_FixedCols = 1;
  std::int32_t m_Row = 1, m_Col = 1, m_RowSel = 1, m_ColSel = 1;
  std::int32_t m_TopRow = 1;
  std::vector<std::int32_t> m_ColWidths;
  std::vector<std::int16_t> m_ColAlignments;
  std::int16_t m_ScrollBars = flexScrollBarBoth;
};

}  // namespace forms
