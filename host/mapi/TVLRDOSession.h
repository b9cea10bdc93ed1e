// The library's session object. Its MAPIOBJECT is bound to the client's own
// session (the client namespace's MAPIOBJECT), after which it opens items
// and folders by identifier and gives the library's object for a client item
// or folder.
#pragma once

#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Session;
class TVLRDOItem;
class TVLRDOFolder;

class TVLRDOSession : public com::Object {
 public:
  std::string TypeName() const override { return "TVLRDOSession"; }

  com::ObjectPtr MAPIOBJECT() const;
  // Binds to a store session; error 13 for anything else.
  void SetMAPIOBJECT(const com::ObjectPtr& session);
  bool LoggedOn() const { return m_Session != nullptr; }
  void Logoff() { m_Session.reset(); }

  // Error 91 before the session is bound; errNotFound for an unknown identifier.
  std::shared_ptr<TVLRDOItem> GetMessageFromID(const std::string& entryId, const std::string& storeId = {});
  std::shared_ptr<TVLRDOFolder> GetFolderFromID(const std::string& entryId, const std::string& storeId = {});
  // The library's object for a client item (or anything that stands for an item).
  std::shared_ptr<TVLRDOItem> GetItemFor(const com::ObjectPtr& item);
  // The library's object for a client folder (or anything that stands for a folder).
  std::shared_ptr<TVLRDOFolder> GetFolderFor(const com::ObjectPtr& folder);

 private:
  Session& LoggedOnSession() const;
  std::shared_ptr<Session> m_Session;
};

}  // namespace mapi
