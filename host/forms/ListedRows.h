// What a person watching the screen saw listed: every row added to any list
// view of the process, in order, with the list's first column header (the
// task list's is "Tasks"). Like the message boxes shown, it is kept for the
// sandbox's account of a session and for tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace forms {

struct ListedRow {
  std::string List;
  std::string Text;
};

class ListedRows {
 public:
  static ListedRows& Instance();
  const std::vector<ListedRow>& Rows() const { return m_Rows; }
  void Reset() { m_Rows.clear(); }

  // Used by the list views.
  void Record(ListedRow row) { m_Rows.push_back(std::move(row)); }

 private:
  std::vector<ListedRow> m_Rows;
};

}  // namespace forms
