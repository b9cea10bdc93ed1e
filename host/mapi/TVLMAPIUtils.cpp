/*
 * Every utility first passes through LoggedOnSession, which raises error 91 once Cleanup has run
 * or when the process has no current session. Objects are reduced to a stored message or folder
 * through the holder interfaces. Folder property reads and named-id lookups are bracketed by the
 * session's fault Check and Done calls.
 */
#include "host/mapi/TVLMAPIUtils.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/IFolderHolder.h"
#include "host/mapi/IMessageHolder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/TVLCurrentUser.h"

namespace mapi {

Session& TVLMAPIUtils::LoggedOnSession() {
  if (m_CleanedUp)
    com::Raise(com::errObjectNotSet, "TVLRedemption", "The utilities object has been cleaned up.");
  auto s = Session::Current();
  if (!s) com::Raise(com::errObjectNotSet, "TVLRedemption", "No MAPI session is logged on.");
  return *s;
}

bool TVLMAPIUtils::CompareIDs(const std::string& id1, const std::string& id2) {
  // Called only for its check: the comparison itself needs no session, but it must still fail
  // after Cleanup or without a session.
  LoggedOnSession();
  return com::IEquals(id1, id2);
}

PropValue TVLMAPIUtils::GetProp(const com::ObjectPtr& obj, std::int32_t tag) {
  auto& session = LoggedOnSession();
  // A message goes through its own checked read, so only folders take the fault path below.
  if (auto m = IMessageHolder::MessageOrNone(obj)) return m->GetPropChecked(tag);
  auto f = IFolderHolder::FolderOf(obj);
  f->CheckReachable();
  session.Faults().Check(Operation{Op::GetProp, nullptr, f.get(), tag, {}});
  auto v = f->Prop(tag);
  session.Faults().Done(Op::GetProp);
  return v;
}

void TVLMAPIUtils::SetProp(const com::ObjectPtr& obj, std::int32_t tag, const PropValue& value, bool save) {
  LoggedOnSession();
  auto m = IMessageHolder::MessageOf(obj);
  m->SetPropChecked(tag, value);
  if (save) m->Save();
}

std::string TVLMAPIUtils::HexFromBinary(const PropValue& value) {
  // An empty value gives empty text before AsBinary can reject it.
  if (value.IsEmpty()) return {};
  return ToHex(value.AsBinary().bytes);
}

std::int32_t TVLMAPIUtils::GetIDFromName(const com::ObjectPtr& obj, const std::string& guid,
                                         const PropName& name, bool create) {
  auto& session = LoggedOnSession();
  const auto m = IMessageHolder::MessageOrNone(obj);
  // The folder is looked up only when the object holds no message, so the store comes from
  // whichever of the two it holds.
  const auto f = m ? nullptr : IFolderHolder::FolderOf(obj);
  const auto store = m ? m->GetStore() : f->GetStore();
  if (!store) com::Raise(com::errObjectNotSet);
  session.Faults().Check(Operation{Op::NamedId, m.get(), f.get(), 0, name.Key()});
  auto tag = store->NamedTag(guid, name, create);
  session.Faults().Done(Op::NamedId);
  return tag;
}

std::shared_ptr<Message> TVLMAPIUtils::OpenMessage(const std::string& entryId, const std::string& storeId) {
  return LoggedOnSession().OpenMessage(entryId, storeId);
}

void TVLMAPIUtils::DeleteMessage(const com::ObjectPtr& message) {
  LoggedOnSession();
  IMessageHolder::MessageOf(message)->Delete();
}

std::shared_ptr<TVLCurrentUser> TVLMAPIUtils::CurrentUser() {
  auto& s = LoggedOnSession();
  // The user object is bound to this session rather than following whichever session is current
  // later.
  return std::make_shared<TVLCurrentUser>(std::static_pointer_cast<Session>(s.shared_from_this()));
}

std::string TVLMAPIUtils::ProfileName() {
  return LoggedOnSession().ProfileName();
}

void TVLMAPIUtils::ProcessQueues(std::int32_t, std::int32_t) {
  LoggedOnSession().RequestDelivery();
}

void TVLMAPIUtils::Cleanup() {
  // Only sets the flag; every later call raises through LoggedOnSession.
  m_CleanedUp = true;
}

}  // namespace mapi
