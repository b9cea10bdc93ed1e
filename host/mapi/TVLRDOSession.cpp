/*
 * Holds the store session bound through SetMAPIOBJECT. Every lookup first passes LoggedOnSession,
 * which raises error 91 until a session is bound or after Logoff. It then wraps the message or
 * folder it finds in the library's objects.
 */
#include "host/mapi/TVLRDOSession.h"

#include "host/com/Error.h"
#include "host/mapi/Folder.h"
#include "host/mapi/IFolderHolder.h"
#include "host/mapi/IMessageHolder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLRDOItem.h"

namespace mapi {

com::ObjectPtr TVLRDOSession::MAPIOBJECT() const {
  return m_Session;
}

void TVLRDOSession::SetMAPIOBJECT(const com::ObjectPtr& session) {
  if (!session) com::Raise(com::errObjectNotSet);
  // Anything that is not a store session is refused with a type mismatch, and the previous binding
  // stays.
  auto s = std::dynamic_pointer_cast<Session>(session);
  if (!s) com::Raise(com::errTypeMismatch);
  m_Session = std::move(s);
}

Session& TVLRDOSession::LoggedOnSession() const {
  if (!m_Session) com::Raise(com::errObjectNotSet, "TVLRedemption", "The session is not logged on.");
  return *m_Session;
}

std::shared_ptr<TVLRDOItem> TVLRDOSession::GetMessageFromID(const std::string& entryId,
                                                            const std::string& storeId) {
  return std::make_shared<TVLRDOItem>(LoggedOnSession().OpenMessage(entryId, storeId));
}

std::shared_ptr<TVLRDOFolder> TVLRDOSession::GetFolderFromID(const std::string& entryId,
                                                             const std::string& storeId) {
  return std::make_shared<TVLRDOFolder>(LoggedOnSession().OpenFolder(entryId, storeId));
}

std::shared_ptr<TVLRDOItem> TVLRDOSession::GetItemFor(const com::ObjectPtr& item) {
  // Called only for its check: wrapping needs no session, yet an unbound object must still fail.
  LoggedOnSession();
  auto m = IMessageHolder::MessageOf(item);
  // A deleted item raises here rather than on its first use.
  m->CheckAlive();
  return std::make_shared<TVLRDOItem>(m);
}

std::shared_ptr<TVLRDOFolder> TVLRDOSession::GetFolderFor(const com::ObjectPtr& folder) {
  LoggedOnSession();
  auto f = IFolderHolder::FolderOf(folder);
  f->CheckReachable();
  return std::make_shared<TVLRDOFolder>(f);
}

}  // namespace mapi
