/*
 * Keeps the cells as rows of strings, with column widths and alignments in parallel vectors that
 * Reshape brings to m_Cols. Each setter that changes the grid's shape validates its argument and
 * then calls Reshape, which clamps the current cell, the selection and TopRow into the new shape.
 * Every move of the current cell goes through MoveCurrent: it updates the state, scrolls the row
 * into view, and only then raises RowColChange and SelChange. Rows are a fixed 18 pixels high; the
 * fixed rows are drawn first, then the rows from TopRow down.
 */
#include "host/forms/Grid.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Screen.h"
#include "host/forms/Surface.h"

namespace forms {

namespace {
constexpr std::int32_t kDefaultColWidthTwips = 960;
constexpr float kRowHeight = 18;

// Marked noreturn, so callers can index straight after the check.
[[noreturn]] void BadSubscript() {
  com::Raise(381, "", "Subscript out of range");
}
}  // namespace

Grid::Grid(Container& Parent, std::string Name) : Control(Parent, std::move(Name)) {
  Move(0, 0, 200, 100);
  // The grid starts 2×2 to match m_Cols and the single fixed row and column, so (1,1) is the only
  // cell that can be current.
  m_Cells.assign(2, std::vector<std::string>(2));
  m_ColWidths.assign(2, -1);
  m_ColAlignments.assign(2, flexAlignGeneral);
}

// Row count is not changed here; SetRows and RemoveItem change m_Cells before calling this. New
// cells are empty, new widths are -1 (the default) and new alignments are general.
void Grid::Reshape() {
  for (auto& row : m_Cells) row.resize(static_cast<std::size_t>(m_Cols));
  m_ColWidths.resize(static_cast<std::size_t>(m_Cols), -1);
  m_ColAlignments.resize(static_cast<std::size_t>(m_Cols), flexAlignGeneral);
  // Clamps into the non-fixed area. For example, with 5 rows and current row 4, SetRows(3) clamps
  // the row to 2, and MoveCurrent below raises the events.
  const std::int32_t row = std::clamp(m_Row, m_FixedRows, Rows() - 1);
  const std::int32_t col = std::clamp(m_Col, m_FixedCols, m_Cols - 1);
  // The selection end is clamped without raising any event.
  m_RowSel = std::clamp(m_RowSel, m_FixedRows, Rows() - 1);
  m_ColSel = std::clamp(m_ColSel, m_FixedCols, m_Cols - 1);
  SetTopRow(m_TopRow);
  // Compared with the old current cell; MoveCurrent also collapses the selection onto the new
  // cell.
  if (row != m_Row || col != m_Col) MoveCurrent(row, col);
  ShowRow(m_Row);
}

// Subtracts the 4 border pixels and the fixed rows, divides by the row height and truncates. For
// example, height 100 with one fixed row gives (100-4-18)/18 = 4.33, so 4.
std::int32_t Grid::RowsInView() const {
  const float rows = (Height() - 4 - static_cast<float>(m_FixedRows) * kRowHeight) / kRowHeight;
  return std::max(static_cast<std::int32_t>(rows), 1);
}

void Grid::SetTopRow(std::int32_t Row) {
  // The upper bound keeps the last rows filling the view, and the max handles grids whose rows all
  // fit. For example, with 10 rows, 4 in view and 1 fixed, TopRow stays between 1 and 6.
  m_TopRow = std::clamp(Row, m_FixedRows, std::max(m_FixedRows, Rows() - RowsInView()));
}

bool Grid::RowIsVisible(std::int32_t Row) const {
  return Row >= 0 && Row < Rows() &&
         (Row < m_FixedRows || (Row >= m_TopRow && Row < m_TopRow + RowsInView()));
}

bool Grid::ShowsVerticalScrollBar() const {
  // Needs the vertical bit of ScrollBars set and more non-fixed rows than fit in the view.
  return (m_ScrollBars & flexScrollBarVertical) != 0 && Rows() - m_FixedRows > RowsInView();
}

painting::VerticalScrollBar Grid::ScrollBar() const {
  // Passes position, page size and total, all counted from the first non-fixed row.
  return {m_TopRow - m_FixedRows, RowsInView(), Rows() - m_FixedRows};
}

void Grid::ShowRow(std::int32_t Row) {
  // Fixed rows always show, so they never scroll.
  if (Row < m_FixedRows) return;
  if (Row < m_TopRow) {
    SetTopRow(Row);
  } else if (Row >= m_TopRow + RowsInView()) {
    // Puts the row at the bottom of the view. For example, with TopRow 1 and 4 rows in view, row 7
    // gives TopRow 4, showing rows 4 to 7.
    SetTopRow(Row - RowsInView() + 1);
  }
}

void Grid::SetRows(std::int32_t Rows) {
  if (Rows <= m_FixedRows) com::Raise(30009, "", "Invalid Row value");
  // New rows get m_Cols empty cells; at least one row must remain beyond the fixed ones.
  m_Cells.resize(static_cast<std::size_t>(Rows), std::vector<std::string>(static_cast<std::size_t>(m_Cols)));
  Reshape();
}

void Grid::SetCols(std::int32_t Cols) {
  if (Cols <= m_FixedCols) com::Raise(30010, "", "Invalid Col value");
  // Set before Reshape, because Reshape resizes every row to m_Cols.
  m_Cols = Cols;
  Reshape();
}

void Grid::SetFixedRows(std::int32_t Fixed) {
  // At least one non-fixed row must remain.
  if (Fixed < 0 || Fixed >= Rows()) com::Raise(30009, "", "Invalid Row value");
  m_FixedRows = Fixed;
  Reshape();
}

void Grid::SetFixedCols(std::int32_t Fixed) {
  if (Fixed < 0 || Fixed >= m_Cols) com::Raise(30010, "", "Invalid Col value");
  m_FixedCols = Fixed;
  Reshape();
}

void Grid::CheckCell(std::int32_t Row, std::int32_t Col) const {
  if (Row < 0 || Row >= Rows() || Col < 0 || Col >= m_Cols) BadSubscript();
}

std::string Grid::TextMatrix(std::int32_t Row, std::int32_t Col) const {
  CheckCell(Row, Col);
  return m_Cells[static_cast<std::size_t>(Row)][static_cast<std::size_t>(Col)];
}

void Grid::SetTextMatrix(std::int32_t Row, std::int32_t Col, std::string Text) {
  CheckCell(Row, Col);
  m_Cells[static_cast<std::size_t>(Row)][static_cast<std::size_t>(Col)] = std::move(Text);
}

void Grid::MoveCurrent(std::int32_t Row, std::int32_t Col) {
  // Both flags are computed before the assignments overwrite the old values.
  const bool moved = Row != m_Row || Col != m_Col;
  const bool selChanged = moved || m_RowSel != Row || m_ColSel != Col;
  m_Row = m_RowSel = Row;
  m_Col = m_ColSel = Col;
  ShowRow(Row);
  // The KeepForm guard is held while the handlers run; the events fire after the state is updated,
  // so handlers see the new cell.
  auto keep = KeepForm();
  if (moved) RowColChange.Raise();
  if (selChanged) SelChange.Raise();
}

void Grid::SetRow(std::int32_t Row) {
  if (Row < m_FixedRows || Row >= Rows()) com::Raise(30009, "", "Invalid Row value");
  // Keeps the column and collapses the selection onto the new cell.
  MoveCurrent(Row, m_Col);
}

void Grid::SetCol(std::int32_t Col) {
  if (Col < m_FixedCols || Col >= m_Cols) com::Raise(30010, "", "Invalid Col value");
  MoveCurrent(m_Row, Col);
}

void Grid::SetRowSel(std::int32_t Row) {
  if (Row < m_FixedRows || Row >= Rows()) com::Raise(30009, "", "Invalid Row value");
  // Leaves the current cell as it is, and raises SelChange only when the value changes.
  if (Row == m_RowSel) return;
  m_RowSel = Row;
  auto keep = KeepForm();
  SelChange.Raise();
}

void Grid::SetColSel(std::int32_t Col) {
  if (Col < m_FixedCols || Col >= m_Cols) com::Raise(30010, "", "Invalid Col value");
  if (Col == m_ColSel) return;
  m_ColSel = Col;
  auto keep = KeepForm();
  SelChange.Raise();
}

std::int32_t Grid::ColWidth(std::int32_t Col) const {
  if (Col < 0 || Col >= m_Cols) BadSubscript();
  return m_ColWidths[static_cast<std::size_t>(Col)];
}

void Grid::SetColWidth(std::int32_t Col, std::int32_t Twips) {
  if (Col < 0 || Col >= m_Cols) BadSubscript();
  // -1 (the default width) and 0 are accepted; anything below -1 raises 380.
  if (Twips < -1) com::Raise(380, "", "Invalid property value");
  m_ColWidths[static_cast<std::size_t>(Col)] = Twips;
}

std::int16_t Grid::ColAlignment(std::int32_t Col) const {
  if (Col < 0 || Col >= m_Cols) BadSubscript();
  return m_ColAlignments[static_cast<std::size_t>(Col)];
}

void Grid::SetColAlignment(std::int32_t Col, std::int16_t Alignment) {
  if (Col < 0 || Col >= m_Cols) BadSubscript();
  if (Alignment < flexAlignLeftTop || Alignment > flexAlignGeneral)
    com::Raise(380, "", "Invalid property value");
  m_ColAlignments[static_cast<std::size_t>(Col)] = Alignment;
}

void Grid::AddItem(const std::string& Item, std::int32_t Index) {
  // -1 means append; an index equal to Rows also appends.
  if (Index == -1) Index = Rows();
  if (Index < 0 || Index > Rows()) BadSubscript();
  std::vector<std::string> row(static_cast<std::size_t>(m_Cols));
  std::size_t start = 0;
  // Tab-separated fields fill the columns in order; fields beyond m_Cols are dropped, and missing
  // ones stay empty. For example, "a\tb\tc" in a 2-column grid gives "a" and "b".
  for (std::size_t col = 0; col < row.size(); ++col) {
    const std::size_t tab = Item.find('\t', start);
    row[col] = Item.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  m_Cells.insert(m_Cells.begin() + Index, std::move(row));
}

void Grid::RemoveItem(std::int32_t Index) {
  // Checked in this order: out of range raises 381, a fixed row 30009, the last non-fixed row
  // 30015. Reshape then pulls a current row that is now past the end back inside.
  if (Index < 0 || Index >= Rows()) BadSubscript();
  if (Index < m_FixedRows) com::Raise(30009, "", "Invalid Row value");
  if (Rows() - m_FixedRows == 1) com::Raise(30015, "", "Cannot remove last non-fixed row");
  m_Cells.erase(m_Cells.begin() + Index);
  Reshape();
}

void Grid::Clear() {
  // Fixed cells are emptied as well.
  for (auto& row : m_Cells)
    for (auto& cell : row) cell.clear();
}

bool Grid::SimulateClick(std::int32_t Row, std::int32_t Col) {
  // A fixed or out-of-range cell returns false before any user action is attempted.
  if (Row < m_FixedRows || Row >= Rows() || Col < m_FixedCols || Col >= m_Cols) return false;
  return UserAction([&] {
    MoveCurrent(Row, Col);
    Click.Raise();
  });
}

bool Grid::SimulateDblClick(std::int32_t Row, std::int32_t Col) {
  auto keep = KeepForm();
  // DblClick is raised only after the click succeeded.
  if (!SimulateClick(Row, Col)) return false;
  DblClick.Raise();
  return true;
}

void Grid::OnMouseDown(std::int16_t Button, std::int16_t, float X, float Y) {
  // Only left clicks count, and only when the grid can be reached and the bar shows.
  if (Button != vbLeftButton || !UserCanReach() || !ShowsVerticalScrollBar()) return;
  const float barLeft = Width() - 2 - painting::VerticalScrollBar::kWidth;
  // Hit-tests the bar strip inside the 2-pixel border. Y is shifted into bar coordinates, and the
  // result is relative to the first non-fixed row, hence the added m_FixedRows.
  if (X < barLeft || X >= Width() - 2 || Y < 2 || Y >= Height() - 2) return;
  SetTopRow(m_FixedRows + ScrollBar().FirstAfterClick(Y - 2, Height() - 4));
}

void Grid::OnKeyDown(std::int16_t* KeyCode, std::int16_t) {
  std::int32_t row = m_Row, col = m_Col;
  if (*KeyCode == vbKeyLeft) {
    col -= 1;
  } else if (*KeyCode == vbKeyRight) {
    col += 1;
  } else if (const auto moved =
                 painting::RowAfterKey(*KeyCode, m_Row, m_FixedRows, Rows() - 1, RowsInView())) {
    row = *moved;
  } else {
    return;
  }
  // The column is clamped to the non-fixed range, so Left at the first non-fixed column still
  // calls MoveCurrent with the same cell.
  MoveCurrent(row, std::clamp(col, m_FixedCols, m_Cols - 1));
}

void Grid::Draw(Surface& S) {
  S.FillRect(0, 0, Width(), Height(), vbWindowBackground);
  painting::Edge(S, 0, 0, Width(), Height(), true);
  const bool bar = ShowsVerticalScrollBar();
  // When the bar shows it narrows the cell area.
  const float barWidth = bar ? painting::VerticalScrollBar::kWidth : 0;
  if (bar) ScrollBar().Draw(S, Width() - 2 - barWidth, 2, Height() - 4, Enabled());
  Surface::Area inner(S, 2, 2, Width() - 4 - barWidth, Height() - 4);
  // The fixed rows, then the rows from the top one shown.
  std::vector<std::int32_t> shown;
  for (std::int32_t r = 0; r < m_FixedRows; ++r) shown.push_back(r);
  // Stops once the rows taken, fixed rows included, fill Height-4. At height 100 this takes 6 rows
  // (5×18=90 < 96), the last one partly shown and clipped by the inner area.
  for (std::int32_t r = m_TopRow; r < Rows() && static_cast<float>(shown.size()) * kRowHeight < Height() - 4;
       ++r)
    shown.push_back(r);
  float y = 0;
  for (std::int32_t r : shown) {
    float x = 0;
    for (std::int32_t c = 0; c < m_Cols; ++c) {
      const std::int32_t twips = m_ColWidths[static_cast<std::size_t>(c)];
      // Widths are stored in twips and converted to pixels here, with -1 giving the default.
      const float w = static_cast<float>(twips < 0 ? kDefaultColWidthTwips : twips) /
                      static_cast<float>(Screen::TwipsPerPixelX);
      const bool fixed = r < m_FixedRows || c < m_FixedCols;
      // A cell is selected if it is non-fixed and inside the rectangle between the current cell
      // and (RowSel, ColSel). The current cell itself is excluded and gets the focus frame
      // instead.
      const bool selected = !fixed && r >= std::min(m_Row, m_RowSel) && r <= std::max(m_Row, m_RowSel) &&
                            c >= std::min(m_Col, m_ColSel) && c <= std::max(m_Col, m_ColSel) &&
                            !(r == m_Row && c == m_Col);
      S.FillRect(x, y, w, kRowHeight, fixed ? vbButtonFace : selected ? vbHighlight : vbWindowBackground);
      S.FrameRect(x, y, w + 1, kRowHeight + 1, fixed ? vbButtonShadow : vb3DLight);
      const std::int16_t a = m_ColAlignments[static_cast<std::size_t>(c)];
      // Only the horizontal part of the alignment is used: general and left values go left, 3 to 5
      // centre, 6 to 8 right.
      const std::int16_t horz = a == flexAlignGeneral     ? vbLeftJustify
                                : a >= flexAlignRightTop  ? vbRightJustify
                                : a >= flexAlignCenterTop ? vbCenter
                                                          : vbLeftJustify;
      {
        Surface::Area cell(S, x + 3, y, w - 6, kRowHeight);
        // Only header rows are marked; the rows below are the data that FormPicture.h describes as
        // scrolling inside the grid.
        if (r < m_FixedRows) S.MarkFixedText();
        painting::TextBlock(S, GetFont(), selected ? vbHighlightText : vbWindowText, 0, 0, w - 6, kRowHeight,
                            m_Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], horz, false,
                            true, Enabled());
      }
      // The focus frame shows only while the grid has the focus.
      if (r == m_Row && c == m_Col && HasFocus())
        S.FrameRect(x + 1, y + 1, w - 1, kRowHeight - 1, vbWindowText);
      x += w;
    }
    y += kRowHeight;
  }
}

}  // namespace forms
