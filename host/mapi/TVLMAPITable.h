// The library's table over a folder's items: chosen columns by tag, the row
// count, rows read in chunks from a position that moves on, and a rewind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/mapi/PropValue.h"

namespace mapi {

class Folder;

class TVLMAPITable : public com::Object {
 public:
  using Row = std::vector<PropValue>;
  using Rows = std::vector<Row>;

  std::string TypeName() const override { return "TVLMAPITable"; }

  // Attaches the table to a folder's items (the client's item collection, a
  // folder of either view); the position goes back to the first row.
  void SetItems(const com::ObjectPtr& items);
  const std::vector<std::int32_t>& Columns() const { return m_Columns; }
  void SetColumns(std::vector<std::int32_t> tags) { m_Columns = std::move(tags); }

  // Rows of the folder now; errNetworkError for an unreachable folder, 91
  // before the table is attached.
  std::int32_t RowCount() const;
  // Up to `count` further rows, each the values of the columns in order; a
  // column the item does not have holds an error value. No list (nullopt)
  // when every row has been read, when the folder cannot be reached, or when
  // an injected fault says so.
  std::optional<Rows> GetRows(std::int32_t count);
  void GoToFirst() { m_Position = 0; }

 private:
  std::shared_ptr<Folder> m_Folder;
  std::vector<std::int32_t> m_Columns;
  std::size_t m_Position = 0;
};

}  // namespace mapi
