/*
 * Maps the field names the views accept to an item's properties. Find normalises a name and looks
 * it up in a fixed table. Get and Set then reach the item by a fixed tag, a named property with a
 * string name, or one with a numeric id, checked in that order. It also gives each item type a
 * default message class and tests class membership by prefix.
 */
#include "host/mapi/ItemFields.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Message.h"
#include "host/mapi/Tags.h"

namespace mapi::ItemFields {

namespace {
constexpr const char* C = PSETID_ClientFields;

// Each row gives one way in: a non-zero tag, a string name in the property set, or a numeric id
// with no string name.
const Field kFields[] = {
    {"Subject", PR_SUBJECT, nullptr, nullptr, 0, PT_STRING8},
    {"Body", PR_BODY, nullptr, nullptr, 0, PT_STRING8},
    {"MessageClass", PR_MESSAGE_CLASS, nullptr, nullptr, 0, PT_STRING8},
    {"Sensitivity", PR_SENSITIVITY, nullptr, nullptr, 0, PT_LONG},
    {"CreationTime", PR_CREATION_TIME, nullptr, nullptr, 0, PT_SYSTIME},
    {"LastModificationTime", PR_LAST_MODIFICATION_TIME, nullptr, nullptr, 0, PT_SYSTIME},
    {"ReceivedTime", PR_MESSAGE_DELIVERY_TIME, nullptr, nullptr, 0, PT_SYSTIME},
    {"SentOn", PR_CLIENT_SUBMIT_TIME, nullptr, nullptr, 0, PT_SYSTIME},
    {"SenderName", PR_SENDER_NAME, nullptr, nullptr, 0, PT_STRING8},
    {"SenderEmailAddress", PR_SENDER_EMAIL_ADDRESS, nullptr, nullptr, 0, PT_STRING8},
    {"Email1Address", 0, PSETID_Address, nullptr, kLidEmail1, PT_STRING8},
    {"Email2Address", 0, PSETID_Address, nullptr, kLidEmail2, PT_STRING8},
    {"Email3Address", 0, PSETID_Address, nullptr, kLidEmail3, PT_STRING8},
    {"FullName", 0, C, "FullName", 0, PT_STRING8},
    {"FileAs", 0, C, "FileAs", 0, PT_STRING8},
    {"CompanyName", 0, C, "CompanyName", 0, PT_STRING8},
    {"BusinessAddress", 0, C, "BusinessAddress", 0, PT_STRING8},
    {"Companies", 0, C, "Companies", 0, PT_STRING8},
    {"Categories", 0, C, "Categories", 0, PT_STRING8},
    {"Type", 0, C, "JournalType", 0, PT_STRING8},
    {"Ownership", 0, C, "TaskOwnership", 0, PT_LONG},
    {"Delegator", 0, C, "TaskDelegator", 0, PT_STRING8},
    {"Owner", 0, C, "TaskOwner", 0, PT_STRING8},
};

struct Alias {
  const char* Shown;
  const char* Name;
};
// These are shown names, some in French, that map to a table name before the lookup.
const Alias kAliases[] = {
    {"Created", "CreationTime"},         {"Créé", "CreationTime"},     {"Modified", "LastModificationTime"},
    {"Modifié", "LastModificationTime"}, {"Received", "ReceivedTime"}, {"Reçu", "ReceivedTime"},
};
}  // namespace

const Field* Find(std::string_view name) {
  std::string_view n = com::TrimView(name);
  // Brackets are stripped after trimming and the inside is trimmed again. So "[ Créé ]" becomes
  // "Créé", then "CreationTime" through the aliases.
  if (n.size() >= 2 && n.front() == '[' && n.back() == ']') n = com::TrimView(n.substr(1, n.size() - 2));
  for (const auto& a : kAliases)
    if (com::IEquals(a.Shown, n)) n = a.Name;
  for (const auto& f : kFields)
    if (com::IEquals(f.Name, n)) return &f;
  return nullptr;
}

PropValue Get(const Message& m, const Field& f) {
  // A fixed tag wins; otherwise a string name is preferred over the numeric id.
  if (f.Tag != 0) return m.Prop(f.Tag);
  if (f.PropName) return m.Named(f.Guid, PropName(f.PropName), f.Type);
  return m.Named(f.Guid, PropName(f.Lid), f.Type);
}

void Set(Message& m, const Field& f, const PropValue& value) {
  if (f.Tag != 0) return m.SetProp(f.Tag, value);
  if (f.PropName) return m.SetNamed(f.Guid, PropName(f.PropName), f.Type, value);
  m.SetNamed(f.Guid, PropName(f.Lid), f.Type, value);
}

PropValue Get(const Message& m, std::string_view name) {
  const Field* f = Find(name);
  if (!f) com::Raise(com::errNoSuchMember);
  return Get(m, *f);
}

void Set(Message& m, std::string_view name, const PropValue& value) {
  const Field* f = Find(name);
  if (!f) com::Raise(com::errNoSuchMember);
  Set(m, *f, value);
}

std::string DefaultMessageClass(std::int32_t itemType) {
  switch (itemType) {
    case olAppointmentItem:
      return "IPM.Appointment";
    case olContactItem:
      return "IPM.Contact";
    case olTaskItem:
      return "IPM.Task";
    case olJournalItem:
      return "IPM.Activity";
    case olNoteItem:
      return "IPM.StickyNote";
    case olPostItem:
      return "IPM.Post";
    case olDistributionListItem:
      return "IPM.DistList";
    // Any other item type gets "IPM.Note", mail included.
    default:
      return "IPM.Note";
  }
}

bool IsOfClass(std::string_view messageClass, std::string_view base) {
  if (messageClass.size() < base.size()) return false;
  if (!com::IEquals(messageClass.substr(0, base.size()), base)) return false;
  // The base must end the class or be followed by a dot. "IPM.Note.Custom" and "ipm.note" belong
  // to "IPM.Note"; "IPM.Notes" does not.
  return messageClass.size() == base.size() || messageClass[base.size()] == '.';
}

}  // namespace mapi::ItemFields
