// The logged-on profile of the message store: its stores, the current user,
// identifier lookups, the clock the store stamps items with, fault injection
// and the client's known quirks. One session is the truth that both the mail
// client's object model and the MAPI library's objects read and write.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/com/Date.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/mapi/FaultInjector.h"

namespace mapi {

class Store;
class Folder;
class Message;

class Session : public com::Object {
 public:
  // The user the profile belongs to. An Exchange user has an X.500 address;
  // the library's current user then reports that form.
  struct User {
    std::string Name;
    std::string SmtpAddress;
    std::string X500Address;
  };

  // Behaviours of the platform that callers must cope with; all off by default.
  struct Quirks {
    bool CopyDropsUserProperties = false;  // the library's copy loses the user properties
    bool MoveLeavesSource = false;         // a move copies and leaves the source in place
    bool MoveDropsLinks = false;           // a moved item loses its contact links
  };

  static std::shared_ptr<Session> Create();
  // The session of this process's logged-on profile: the one the library's
  // objects created by ProgID work in. None until one is set.
  static std::shared_ptr<Session> Current();
  static void SetCurrent(std::shared_ptr<Session> session);

  std::string TypeName() const override { return "Session"; }

  // Stores. The first store added is the default one unless set otherwise.
  // The identifiers of the store and of its root folder are new unless given.
  std::shared_ptr<Store> AddStore(const std::string& name, const std::string& storeId = {},
                                  const std::string& rootEntryId = {});
  const std::vector<std::shared_ptr<Store>>& Stores() const { return m_Stores; }
  std::shared_ptr<Store> DefaultStore() const;
  void SetDefaultStore(const std::shared_ptr<Store>& store) { m_DefaultStore = store; }

  // Look-ups without checks, giving the store's own objects (see
  // Message::StoreObject): none when nothing has the identifier. An empty
  // store identifier searches every store. Identifiers compare without regard to case.
  std::shared_ptr<Message> FindMessage(const std::string& entryId, const std::string& storeId = {}) const;
  std::shared_ptr<Folder> FindFolder(const std::string& entryId, const std::string& storeId = {}) const;
  std::shared_ptr<Store> FindStore(const std::string& storeId) const;

  // Opening, as the client and the library do it: counted, open to fault
  // injection; an unknown, deleted or moved identifier raises errNotFound and
  // an unreachable folder errNetworkError. An item opened is a new object on it.
  std::shared_ptr<Message> OpenMessage(const std::string& entryId, const std::string& storeId = {});
  std::shared_ptr<Folder> OpenFolder(const std::string& entryId, const std::string& storeId = {});
  std::shared_ptr<Folder> OpenDefaultFolder(std::int32_t number);
  // A default folder as the client reaches it for a window of its own: as
  // OpenDefaultFolder, but neither counted nor open to fault injection, which
  // is there for what the client's add-ins do.
  std::shared_ptr<Folder> ClientDefaultFolder(std::int32_t number) const;

  // Sends an item: marks it sent and files it in the Sent Items folder of the
  // default store (committing it first when it is new).
  void Send(const std::shared_ptr<Message>& message);
  // The library's request to process the outgoing queue (counted only).
  void RequestDelivery() { ++m_DeliveryRequests; }
  std::int32_t DeliveryRequests() const { return m_DeliveryRequests; }

  const User& CurrentUser() const { return m_User; }
  void SetCurrentUser(User user) { m_User = std::move(user); }
  const std::string& ProfileName() const { return m_ProfileName; }
  void SetProfileName(std::string name) { m_ProfileName = std::move(name); }

  // The time items are stamped with: the platform's clock (win::Now).
  com::Date Now() const;

  FaultInjector& Faults() { return m_Faults; }
  Quirks& Behaviour() { return m_Quirks; }

  // Used by the store's objects.
  std::string NewEntryId(const std::string& storeUid, char kind);
  void RegisterMessage(const std::string& entryId, const std::shared_ptr<Message>& m);
  void RegisterFolder(const std::string& entryId, const std::shared_ptr<Folder>& f);
  void Unregister(const std::string& entryId);
  bool IdInUse(const std::string& entryId) const;

 private:
  Session() = default;

  std::vector<std::shared_ptr<Store>> m_Stores;
  std::weak_ptr<Store> m_DefaultStore;
  // By identifier, without regard to case.
  std::unordered_map<std::string, std::weak_ptr<Message>, com::IHash, com::IEqual> m_MessageIds;
  std::unordered_map<std::string, std::weak_ptr<Folder>, com::IHash, com::IEqual> m_FolderIds;
  std::uint32_t m_Serial = 0;
  std::int32_t m_DeliveryRequests = 0;
  User m_User;
  std::string m_ProfileName = "Outlook";
  FaultInjector m_Faults;
  Quirks m_Quirks;
};

}  // namespace mapi
