/*
 * Serves a folder's messages as rows. SetItems binds the folder and rewinds, and SetColumns picks
 * the tags. GetRows reads onward from m_Position and advances it, so each call continues where the
 * last one stopped.
 */
#include "host/mapi/TVLMAPITable.h"

#include "host/com/Error.h"
#include "host/mapi/Folder.h"
#include "host/mapi/IFolderHolder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Tags.h"

namespace mapi {

void TVLMAPITable::SetItems(const com::ObjectPtr& items) {
  m_Folder = IFolderHolder::FolderOf(items);
  m_Position = 0;
}

std::int32_t TVLMAPITable::RowCount() const {
  if (!m_Folder) com::Raise(com::errObjectNotSet);
  m_Folder->CheckReachable();
  return static_cast<std::int32_t>(m_Folder->Messages().size());
}

std::optional<TVLMAPITable::Rows> TVLMAPITable::GetRows(std::int32_t count) {
  if (!m_Folder) com::Raise(com::errObjectNotSet);
  // An unreachable folder ends reading quietly here, whereas RowCount raises for it.
  if (!m_Folder->Reachable()) return std::nullopt;
  auto session = m_Folder->GetSession();
  if (!session) com::Raise(com::errObjectNotSet);
  // A fault check that refuses or throws is reported as no rows, and the position stays where it
  // was.
  try {
    if (!session->Faults().Check(Operation{Op::GetRows, nullptr, m_Folder.get(), 0, {}})) return std::nullopt;
  } catch (const com::Error&) {
    return std::nullopt;
  }
  const auto& messages = m_Folder->Messages();
  if (m_Position >= messages.size()) return std::nullopt;
  Rows rows;
  for (std::int32_t i = 0; i < count && m_Position < messages.size(); ++i, ++m_Position) {
    const auto& m = messages[m_Position];
    Row row;
    for (auto tag : m_Columns) {
      auto v = m->Prop(tag);
      // A missing property becomes an errNotFound error value, so each row keeps one entry per
      // column.
      row.push_back(v.IsEmpty() ? PropValue(PropError{errNotFound}) : v);
    }
    rows.push_back(std::move(row));
  }
  session->Faults().Done(Op::GetRows);
  return rows;
}

}  // namespace mapi
