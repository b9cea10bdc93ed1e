// A message store: a root folder with its tree, the default folders by
// number, and the store's named-property identifiers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/com/Object.h"
#include "host/mapi/PropName.h"

namespace mapi {

class Session;
class Folder;

class Store : public com::Object {
 public:
  struct NamedEntry {
    std::string Guid;  // upper case, with braces
    PropName Name;
    std::uint32_t Id;
  };

  std::string TypeName() const override { return "Store"; }

  const std::string& Name() const { return m_Name; }
  const std::string& StoreID() const { return m_StoreId; }
  // Sixteen bytes that make this store's entry identifiers unique.
  const std::string& Uid() const { return m_Uid; }
  std::shared_ptr<Folder> RootFolder() const { return m_Root; }
  std::shared_ptr<Session> GetSession() const { return m_Session.lock(); }

  // Default folders by the client's numbers (Inbox 6...); none when the store has none.
  std::shared_ptr<Folder> DefaultFolder(std::int32_t number) const;
  void SetDefaultFolder(std::int32_t number, const std::shared_ptr<Folder>& folder);
  const std::map<std::int32_t, std::weak_ptr<Folder>>& DefaultFolders() const { return m_Defaults; }

  // The tag (type bits 0) of a named property in this store; 0 when the name
  // is unknown and may not be created.
  std::int32_t NamedTag(const std::string& guid, const PropName& name, bool create);
  const NamedEntry* NamedById(std::uint32_t id) const;
  const std::vector<NamedEntry>& NamedProps() const { return m_Named; }

  // Creation (Session::AddStore).
  static std::shared_ptr<Store> Create(const std::shared_ptr<Session>& session, const std::string& name,
                                       const std::string& storeIdBytes, const std::string& uid,
                                       const std::string& rootEntryIdBytes);

 private:
  Store() = default;

  std::weak_ptr<Session> m_Session;
  std::string m_Name;
  std::string m_StoreId;  // hexadecimal, as the views show it
  std::string m_Uid;
  std::shared_ptr<Folder> m_Root;
  std::map<std::int32_t, std::weak_ptr<Folder>> m_Defaults;
  // A name in its property set (the set without regard to case), stored or
  // looked up, ordered without building a text per look-up.
  using NameKey = std::pair<std::string, PropName>;
  using NameRef = std::pair<std::string_view, const PropName&>;
  struct NameOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return Compare(a.first, a.second, b.first, b.second) < 0;
    }
  };
  static int Compare(std::string_view guid1, const PropName& name1, std::string_view guid2,
                     const PropName& name2);

  std::vector<NamedEntry> m_Named;
  std::map<NameKey, std::uint32_t, NameOrder> m_NamedIndex;
};

}  // namespace mapi
