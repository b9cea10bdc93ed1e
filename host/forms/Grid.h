// A grid of text cells with fixed (header) rows and columns at the top and
// left, a current cell (Row, Col) and a selection that runs from the current
// cell to (RowSel, ColSel). RowColChange is raised whenever the current cell
// changes, from code or by the user; SelChange whenever the selection does.
// Column widths are in twips, as the grid keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/forms/Control.h"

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

 private:
  void CheckCell(std::int32_t Row, std::int32_t Col) const;
  void MoveCurrent(std::int32_t Row, std::int32_t Col);
  void Reshape();

  std::vector<std::vector<std::string>> m_Cells;
  std::int32_t m_Cols = 2;
  std::int32_t m_FixedRows = 1;
  std::int32_t m_FixedCols = 1;
  std::int32_t m_Row = 1, m_Col = 1, m_RowSel = 1, m_ColSel = 1;
  std::vector<std::int32_t> m_ColWidths;
  std::vector<std::int16_t> m_ColAlignments;
  std::int16_t m_ScrollBars = flexScrollBarBoth;
};

}  // namespace forms
