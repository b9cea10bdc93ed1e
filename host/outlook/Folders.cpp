/*
 * Presents whatever folders m_Source returns at each call as a one-based list, wrapping each
 * through the application; GetFirst and GetNext share m_Cursor, the position last returned.
 */
#include "host/outlook/Folders.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/MAPIFolder.h"

namespace ol {

std::shared_ptr<MAPIFolder> Folders::WrapFolder(const std::shared_ptr<mapi::Folder>& f) const {
  auto app = m_App.lock();
  // A folder cannot be wrapped once the application is gone.
  if (!app) com::Raise(com::errObjectNotSet);
  return app->WrapFolder(f);
}

std::size_t Folders::Size() const {
  return m_Source().size();
}

std::shared_ptr<MAPIFolder> Folders::At(std::size_t position) const {
  return WrapFolder(m_Source()[position]);
}

std::shared_ptr<MAPIFolder> Folders::Item(const std::string& name) const {
  for (auto& f : m_Source())
    if (com::IEquals(f->Name(), name)) return WrapFolder(f);
  com::Raise(mapi::errNotFound, "Outlook", "The operation failed. An object could not be found.");
}

std::shared_ptr<MAPIFolder> Folders::GetFirst() {
  m_Cursor = 0;
  auto list = m_Source();
  return list.empty() ? nullptr : WrapFolder(list[0]);
}

std::shared_ptr<MAPIFolder> Folders::GetNext() {
  auto list = m_Source();
  // Past the last folder the cursor is held at the end, so later GetNext calls keep returning
  // null; a list that shrank between calls ends here too.
  if (m_Cursor + 1 >= list.size()) {
    m_Cursor = list.size();
    return nullptr;
  }
  return WrapFolder(list[++m_Cursor]);
}

}  // namespace ol
