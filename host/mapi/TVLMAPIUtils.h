// The library's utilities: identifier comparison, one property read or
// written by tag, binary to hexadecimal text, named-property identifiers,
// opening and permanently deleting a message, the current user, and the
// clean-up before release. It works in the current session of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/mapi/PropName.h"
#include "host/mapi/PropValue.h"

namespace mapi {

class Session;
class Message;
class TVLCurrentUser;

class TVLMAPIUtils : public com::Object {
 public:
  std::string TypeName() const override { return "TVLMAPIUtils"; }

  // True when the two entry or store identifiers name the same object.
  bool CompareIDs(const std::string& id1, const std::string& id2);

  // One property of a message or folder (any object that stands for one).
  // An absent property reads as nothing. Writing with `save` saves the item.
  PropValue GetProp(const com::ObjectPtr& obj, std::int32_t tag);
  void SetProp(const com::ObjectPtr& obj, std::int32_t tag, const PropValue& value, bool save = false);

  // Hexadecimal text of a binary value ("" for nothing); error 13 for other values.
  std::string HexFromBinary(const PropValue& value);

  // The tag (type bits 0) of a named property in the store of `obj`,
  // created there when `create`; 0 when it does not exist and is not created.
  std::int32_t GetIDFromName(const com::ObjectPtr& obj, const std::string& guid, const PropName& name,
                             bool create);

  // Opens a message by its entry identifier alone (any store); errNotFound
  // for a deleted, moved or unknown identifier.
  std::shared_ptr<Message> OpenMessage(const std::string& entryId, const std::string& storeId = {});
  // Deletes a message permanently (not to Deleted Items).
  void DeleteMessage(const com::ObjectPtr& message);

  std::shared_ptr<TVLCurrentUser> CurrentUser();
  std::string ProfileName();
  // Asks the store to process its outgoing queue.
  void ProcessQueues(std::int32_t flags, std::int32_t parentWindow);

  // Releases the library's resources; later calls raise error 91.
  void Cleanup();
  bool CleanedUp() const { return m_CleanedUp; }

  com::Event<> NewMail;

 private:
  Session& LoggedOnSession();
  bool m_CleanedUp = false;
};

}  // namespace mapi
