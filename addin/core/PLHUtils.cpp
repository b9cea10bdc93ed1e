/*
 * Implements the add-in's shared utilities, each reaching the mail client and the MAPI library
 * through the application object bound by Initialize. Kill drops that binding, so later calls that
 * need it raise error 91. Many methods wrap their work in Propagates, IgnoreErrors, Logs or
 * LogsAndRecovers, which decide whether a failure reaches the caller, is swallowed, or is logged.
 * Saves and deletes run between PreSaveItem and PostSaveItem, which set and clear the single flag
 * m_SquelchItemSend; a caller clears it only when it set it itself. Deleted Items identifiers are
 * cached per store in m_DeletedItemsIDs, which Initialize and Kill clear, and the lingering list
 * lives from Initialize until CheckLingering resets it.
 */
#include "addin/core/PLHUtils.h"

#include <cstdio>

#include "addin/core/ICheckLinger.h"
#include "addin/core/ItemMarkers.h"
#include "addin/core/ItemTypes.h"
#include "addin/core/RegSettings.h"
#include "addin/core/frmOptionalMsgBox.h"
#include "host/com/Date.h"
#include "host/com/Error.h"
#include "host/mapi/Message.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLRDOItem.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/TVLRDOStore.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLUserProperties.h"
#include "host/mapi/TVLUserProperty.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/Link.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/NoteItem.h"
#include "host/outlook/RemoteItem.h"
#include "host/outlook/UserProperties.h"
#include "host/outlook/UserProperty.h"
#include "host/win/Clock.h"
#include "host/win/Locale.h"
#include "support/AppObject.h"
#include "support/CachedError.h"
#include "support/KeyGenerator.h"
#include "support/OutlookUtils.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace {

// Module name handed to the error wrappers and to Raise, so errors from this file carry it.
const char kModule[] = "PLHUtils";

using com::Required;

// Both views' user-property collections work alike: find, add, set.
template <class Props>
void SetUserProp(RegSettings& Settings, const std::shared_ptr<Props>& Collection, const std::string& PropName,
                 std::int32_t PropType, const com::Variant& value, bool ForceNoAddToFolderFields) {
  // AlwaysUseFolderFields overrides the caller: with it on, EditFolderFields decides whether a new
  // property joins the folder's fields even when the caller forced it off.
  if (Settings.AlwaysUseFolderFields()) ForceNoAddToFolderFields = false;
  // An existing property is reused, so writing a name twice changes its value and adds nothing;
  // PropType only matters when the property is added.
  auto p = Required(Collection)->Find(PropName);
  if (!p)
    p = Collection->Add(PropName, PropType, ForceNoAddToFolderFields ? false : Settings.EditFolderFields());
  // Add yielding no property becomes error 91 naming the property, rather than failing later on
  // SetValue.
  if (!p) com::Raise(com::errObjectNotSet, kModule, "Failed to add property: " + PropName);
  p->SetValue(value);
}

template <class Props>
com::Variant GetUserProp(const std::shared_ptr<Props>& Collection, const std::string& PropName) {
  auto p = Required(Collection)->Find(PropName);
  // A missing property reads as an Empty variant instead of raising, which is what CarriesMarks
  // and GeneralScreening test for.
  return p ? p->Value() : com::Variant();
}

// The folder above, or none at a store's top folder (whose parent is the
// namespace).
std::shared_ptr<ol::MAPIFolder> FolderAbove(const ol::MAPIFolder& Folder) {
  // Above a store's top folder Parent is the namespace; the cast turns that into null, which ends
  // every upward walk in this file.
  return std::dynamic_pointer_cast<ol::MAPIFolder>(Folder.Parent());
}

// "dd-mmm/yy h:nna/p", the month as the user's locale abbreviates it.
std::string ScreeningDate(com::Date When) {
  // Example: day 5 at 14:07 gives "05-", the month abbreviation, then "/yy 2:07p" with the year's
  // last two digits.
  int y, mo, d, h, mi, s;
  When.ToParts(y, mo, d, h, mi, s);
  // Maps the 24-hour clock to 1 to 12: hour 0 gives 12 with "a", hour 12 gives 12 with "p", hour
  // 14 gives 2.
  const int hour12 = h % 12 == 0 ? 12 : h % 12;
  char day[8], rest[32];
  std::snprintf(day, sizeof day, "%02d-", d);
  std::snprintf(rest, sizeof rest, "/%02d %d:%02d%c", y % 100, hour12, mi, h < 12 ? 'a' : 'p');
  // The month comes from the user's language, so the same time reads differently under another
  // locale.
  return day + com::MonthAbbreviation(mo, win::UserLanguage()) + rest;
}

}  // namespace

IUtilsHost& PLHUtils::AddinHost() const {
  // Every operation that needs the client goes through here, so before Initialize or after Kill it
  // raises errObjectNotSet instead of using a null pointer.
  if (!m_Addin) com::Raise(com::errObjectNotSet);
  return *m_Addin;
}

void PLHUtils::Initialize(std::shared_ptr<IUtilsHost> Addin) {
  m_Addin = std::move(Addin);
  // emplace opens a fresh empty list, so a list reset by an earlier CheckLingering accepts
  // registrations again.
  m_LingerList.emplace();
  // The Deleted Items cache belongs to one binding; clearing it makes the next check read each
  // store's identifier again.
  m_DeletedItemsIDs.clear();
}

void PLHUtils::Kill() {
  // Only the binding and the cache go; the lingering list and the guard flag keep their state.
  m_Addin.reset();
  m_DeletedItemsIDs.clear();
}

// ---------------------------------------------------------------------------
// Versions, keys, folders

bool PLHUtils::Outlook9() {
  // Each version test asks the live application object and caches nothing, so an unbound instance
  // raises here.
  return OutlookUtils::IsOutlook9(*Required(AddinHost().OLApp()));
}
bool PLHUtils::Outlook10() {
  return OutlookUtils::IsOutlook10(*Required(AddinHost().OLApp()));
}
bool PLHUtils::Outlook12OrHigher() {
  return OutlookUtils::IsOutlook12OrHigher(*Required(AddinHost().OLApp()));
}

std::string PLHUtils::GenerateKey() {
  return Propagates(kModule, "GenerateKey", [] { return KeyGenerator::GenerateKey(); });
}

std::string PLHUtils::Version() {
  return modUtils::AppVersionText();
}

com::Variant PLHUtils::Invoke(std::string_view name, com::Args& args) {
  // Raises when the argument count differs, before any argument is read.
  auto arguments = [&](std::size_t n) { com::ExpectArgs(args, n); };
  auto folder = [&] { return com::As<ol::MAPIFolder>(args[0].AsObject()); };
  // The comma operator runs the count check first, then returns the variant; names compare without
  // regard to case.
  if (com::IEquals(name, "Outlook9")) return arguments(0), com::Variant(Outlook9());
  if (com::IEquals(name, "Outlook12OrHigher")) return arguments(0), com::Variant(Outlook12OrHigher());
  if (com::IEquals(name, "Version")) return arguments(0), com::Variant(Version());
  if (com::IEquals(name, "VBAppObject")) return arguments(0), com::Variant(VBAppObject());
  if (com::IEquals(name, "Foldername"))
    return arguments(2), com::Variant(Foldername(args[0].AsString(), args[1].AsString()));
  if (com::IEquals(name, "FullMAPIPathName")) return arguments(1), com::Variant(FullMAPIPathName(folder()));
  if (com::IEquals(name, "IsPublicFolder")) return arguments(1), com::Variant(IsPublicFolder(folder()));
  if (com::IEquals(name, "SetUserProperty")) {
    // The fifth argument is the optional ForceNoAddToFolderFields; with four arguments it is
    // false.
    if (args.size() != 4 && args.size() != 5) com::Raise(com::errWrongArgCount);
    SetUserProperty(com::As<ol::UserProperties>(args[0].AsObject()), args[1].AsString(), args[2].AsLong(),
                    args[3], args.size() == 5 && args[4].AsBool());
    return {};
  }
  // Any other name falls through to the base object's dispatch.
  return com::Object::Invoke(name, args);
}

com::ObjectPtr PLHUtils::VBAppObject() {
  // A new AppObject on each call; callers share no instance.
  return std::make_shared<AppObject>();
}

void PLHUtils::OptionalMsgBox(SuppressableDialogs DialogIdx, const std::string& Message,
                              const std::string& Caption, const std::shared_ptr<forms::Form>& OwnerForm) {
  Propagates(kModule, "OptionalMsgBox", [&] {
    auto settings = Required(AddinHost().RegSettings());
    // A dialog the user hid earlier returns before any form is created.
    if (settings->DialogSuppressed(DialogIdx)) return;
    auto form = std::make_shared<frmOptionalMsgBox>();
    form->Display(Message, Caption, modResourceAccess::GetResString(504),
                  modResourceAccess::GetResString(500), false, OwnerForm);
    // Only a checked box records the suppression, and it is written before the form is unloaded.
    if (form->chkDontShow.Value() == forms::vbChecked) settings->SetDialogSuppressed(DialogIdx, true);
    form->Unload();
  });
}

std::string PLHUtils::Foldername(const std::string& EntryID, const std::string& StoreID) {
  std::string name;
  // A folder that cannot be opened (none is set, or it has gone) has no name
  // to show: the empty one is the answer.
  IgnoreErrors("PLHUtils.Foldername",
               [&] { name = Required(AddinHost().Namespace())->GetFolderFromID(EntryID, StoreID)->Name(); });
  return name;
}

std::string PLHUtils::FullMAPIPathName(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  // Bounds the upward walk so a deep or looping parent chain cannot run on. Example: "Sub" under
  // "Inbox" under "Top" gives "\Sub", then "\Inbox\Sub", then "\Top\Inbox\Sub", and the null
  // parent of "Top" ends it.
  constexpr int kMaxParents = 50;
  std::string path;
  // If even the folder's own name cannot be read, the empty path is returned.
  if (!IgnoreErrors([&] { path = "\\" + Required(Folder)->Name(); })) return path;
  auto current = Folder;
  for (int parents = 0; parents < kMaxParents;) {
    std::shared_ptr<ol::MAPIFolder> parent;
    std::string name;
    // A null parent means the store's top was named last: the normal end of the walk.
    if (!IgnoreErrors([&] { parent = FolderAbove(*current); }) || !parent) return path;
    if (!IgnoreErrors([&] { name = parent->Name(); })) return path;
    path = "\\" + name + path;
    current = parent;
    // After the fiftieth parent the prefix is added and the loop condition ends the walk, so the
    // path holds 51 names in all.
    if (++parents == kMaxParents) path = "..." + path;
  }
  return path;
}

bool PLHUtils::IsPublicFolder(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  // Every name from the folder up to the store's top is compared exactly with this string; a Name
  // that raises is not caught and reaches the caller.
  const std::string publicFolders = modResourceAccess::GetResString(50);
  for (auto f = Required(Folder); f; f = FolderAbove(*f))
    if (f->Name() == publicFolders) return true;
  return false;
}

std::shared_ptr<ol::MAPIFolder> PLHUtils::RootFolder(const std::shared_ptr<ol::MAPIFolder>& StartFolder) {
  auto f = Required(StartFolder);
  while (auto parent = FolderAbove(*f)) f = parent;
  return f;
}

std::shared_ptr<ol::MAPIFolder> PLHUtils::PersonalStoreRoot() {
  // The Inbox serves only as a foothold in the default store; its top folder is the answer.
  return RootFolder(Required(AddinHost().Namespace())->GetDefaultFolder(ol::olFolderInbox));
}

bool PLHUtils::FoldersSame(const std::shared_ptr<ol::MAPIFolder>& f1,
                           const std::shared_ptr<ol::MAPIFolder>& f2, bool FailIfCached) {
  return Propagates(kModule, "FoldersSame", [&] {
    auto utils = Required(AddinHost().MAPIUtils());
    Required(f1);
    Required(f2);
    // Different stores settle the answer without reading any search key.
    if (!utils->CompareIDs(f1->StoreID(), f2->StoreID())) return false;
    if (!FailIfCached) {
      // The keys stay empty when a read fails; Logs records the failure, and the binary test below
      // then falls through to entry identifiers.
      mapi::PropValue key1, key2;
      Logs(kModule, "FoldersSame", [&] {
        key1 = utils->GetProp(f1->MAPIOBJECT(), mapi::PR_SEARCH_KEY);
        key2 = utils->GetProp(f2->MAPIOBJECT(), mapi::PR_SEARCH_KEY);
      });
      // Two keys have the same hexadecimal text exactly when their bytes are
      // equal: the bytes are compared without converting them on every call.
      if (key1.IsBinary() && key2.IsBinary()) return key1.AsBinary() == key2.AsBinary();
    }
    // Reached when FailIfCached is set or either key is not binary; the line is logged on every
    // such call.
    modErrorHandling::LogMessage("Using EntryID's to compare '" + f1->Name() + "' to '" + f2->Name() +
                                     "' because of failure reading PR_SEARCH_KEY",
                                 false);
    return utils->CompareIDs(f1->EntryID(), f2->EntryID());
  });
}

void PLHUtils::RefuseDeletedFolder(mapi::TVLRDOSession& Session,
                                   const std::shared_ptr<ol::MAPIFolder>& Folder) {
  // The instance form supplies the bound library and its own cache, so each store's identifier is
  // read once per binding.
  RefuseDeletedFolder(*Required(AddinHost().MAPIUtils()), Session, Folder, m_DeletedItemsIDs);
}

void PLHUtils::RefuseDeletedFolder(mapi::TVLMAPIUtils& Utils, mapi::TVLRDOSession& Session,
                                   const std::shared_ptr<ol::MAPIFolder>& Folder, DeletedItemsIDs& Known) {
  Propagates(kModule, "RefuseDeletedFolder", [&] {
    Required(Folder);
    bool inDeletedItems = false;
    // Only a match refuses the folder. One whose place cannot be read for
    // the moment is filed into, and the failure is logged: a passing
    // failure must not cost the user a folder to file into.
    Logs(kModule, "RefuseDeletedFolder", [&] {
      const std::string storeId = Folder->StoreID();
      // The cache is keyed by the store identifier text, compared exactly.
      auto known = Known.find(storeId);
      if (known == Known.end()) {
        // Deleted Items stays one folder while the session lasts; an
        // identifier that could not be read is asked for again next time.
        const std::string deleted = Utils.HexFromBinary(
            Session.GetFolderFor(Folder)->Store()->Fields(mapi::PR_IPM_WASTEBASKET_ENTRYID));
        // Only a completed read is stored, including an empty identifier for a store without
        // Deleted Items; a read that raises leaves no entry.
        known = Known.emplace(storeId, deleted).first;
      }
      const std::string& deleted = known->second;
      // An empty identifier means this store has no Deleted Items, so no folder can match.
      if (deleted.empty()) return;
      // Starts at the folder itself, so Deleted Items matches as well as anything below it, and
      // stops at the first match or the store's top.
      for (auto f = Folder; f && !inDeletedItems; f = FolderAbove(*f))
        inDeletedItems = Utils.CompareIDs(f->EntryID(), deleted);
    });
    // Raised outside Logs, so the refusal reaches the caller instead of being logged and
    // swallowed.
    if (inDeletedItems)
      com::Raise(mapi::errMovedOrDeleted, kModule,
                 "The folder '" + Folder->Name() + "' is in Deleted Items.");
  });
}

// ---------------------------------------------------------------------------
// Items

std::int32_t PLHUtils::OLItemType(const std::shared_ptr<ol::Item>& Item) {
  const ItemTypeRow* row = ItemTypeRowOf(Item.get());
  // A null item or an unknown class is copied as a mail item.
  return row ? row->CopyItemType : ol::olMailItem;
}

std::shared_ptr<mapi::TVLSafeItem> PLHUtils::SafeItemOf(const std::shared_ptr<ol::Item>& Item) {
  auto safe =
      std::dynamic_pointer_cast<mapi::TVLSafeItem>(PLHGlobal::SafeItemFor(OLItemType(Item)).AsObject());
  if (safe) safe->SetItem(Item);
  return safe;
}

void PLHUtils::AddToLinksCollection(const std::shared_ptr<ol::Links>& Links,
                                    const std::shared_ptr<ol::Item>& Contact) {
  Propagates(kModule, "AddToLinksCollection", [&] {
    auto utils = Required(AddinHost().MAPIUtils());
    Required(Contact);
    // The contact's identifiers are read once, and only when a link is there
    // to be compared with them: most items a contact is linked to have none.
    std::optional<std::string> entryId, storeId;
    // Links are numbered from 1 to Count; with no links the loop is skipped and the contact is
    // added.
    const std::int32_t count = Required(Links)->Count();
    for (std::int32_t i = 1; i <= count; ++i) {
      std::shared_ptr<ol::Item> linked;
      try {
        // Opening a link's target may raise; only errNotFound is skipped, any other error reaches
        // the caller.
        linked = Links->Item(i)->Item();
      } catch (const com::Error& e) {
        // A link whose contact was deleted or moved is not this contact, and
        // must not keep the contact from being linked.
        if (e.Number() == mapi::errNotFound) continue;
        throw;
      }
      if (!entryId) entryId = Contact->EntryID();
      // Entry identifiers first: a link with another entry identifier is passed over without
      // reading any store.
      if (!utils->CompareIDs(linked->EntryID(), *entryId)) continue;
      if (!storeId) storeId = Required(Contact->Parent())->StoreID();
      // The store is compared only after the entry identifiers match, so a matching identifier in
      // another store is not taken for this contact; a match in both means it is already linked.
      if (utils->CompareIDs(Required(linked->Parent())->StoreID(), *storeId)) return;
    }
    // Reached only when no link matched.
    Links->Add(Contact);
  });
}

void PLHUtils::SetRDOUserProperty(const std::shared_ptr<mapi::TVLUserProperties>& Props,
                                  const std::string& PropName, std::int32_t PropType,
                                  const com::Variant& value, bool ForceNoAddToFolderFields) {
  Propagates(kModule, "SetRDOUserProperty", [&] {
    // The settings are read on each call, so a changed setting applies to the next property added;
    // both setters share SetUserProp.
    SetUserProp(*Required(AddinHost().RegSettings()), Props, PropName, PropType, value,
                ForceNoAddToFolderFields);
  });
}

com::Variant PLHUtils::GetRDOUserProperty(const std::shared_ptr<mapi::TVLUserProperties>& Props,
                                          const std::string& PropName) {
  return Propagates(kModule, "GetRDOUserProperty", [&] { return GetUserProp(Props, PropName); });
}

void PLHUtils::SetUserProperty(const std::shared_ptr<ol::UserProperties>& Props, const std::string& PropName,
                               std::int32_t PropType, const com::Variant& value,
                               bool ForceNoAddToFolderFields) {
  Propagates(kModule, "SetUserProperty", [&] {
    SetUserProp(*Required(AddinHost().RegSettings()), Props, PropName, PropType, value,
                ForceNoAddToFolderFields);
  });
}

com::Variant PLHUtils::GetUserProperty(const std::shared_ptr<ol::UserProperties>& Props,
                                       const std::string& PropName) {
  return Propagates(kModule, "GetUserProperty", [&] { return GetUserProp(Props, PropName); });
}

bool PLHUtils::CarriesMarks(const std::shared_ptr<ol::Item>& Item) {
  const auto props = Required(Item)->UserProperties();
  // Any value but Empty counts as a mark; the second property is read only when the first is
  // missing.
  return !GetUserProperty(props, PLHPROP_LOGGED).IsEmpty() ||
         !GetUserProperty(props, PLHPROP_SHARED).IsEmpty();
}

namespace {
// The tag of a named property: its identifier with the value type in the
// low 16 bits. The type is masked so that a type with its top bit set cannot
// spill into the identifier.
std::int32_t NamedTag(mapi::TVLMAPIUtils& Utils, const com::ObjectPtr& MAPIObject,
                      const mapi::PropName& PropertyName, std::int16_t ValueType, bool Create,
                      const std::string& GUID) {
  // Example: identifier 0x80010000 with PT_STRING8 (0x001E) gives the tag 0x8001001E.
  return Utils.GetIDFromName(MAPIObject, GUID, PropertyName, Create) |
         (static_cast<std::int32_t>(ValueType) & 0xFFFF);
}
}  // namespace

mapi::PropValue PLHUtils::GetNamedProp(const com::ObjectPtr& MAPIObject, const mapi::PropName& PropertyName,
                                       std::int16_t ValueType, bool Create, const std::string& GUID) {
  return Propagates(kModule, "GetNamedProp", [&] {
    auto utils = Required(AddinHost().MAPIUtils());
    // The tag is resolved again on every call; nothing is cached between reads.
    return utils->GetProp(MAPIObject, NamedTag(*utils, MAPIObject, PropertyName, ValueType, Create, GUID));
  });
}

void PLHUtils::SetNamedProp(const com::ObjectPtr& MAPIObject, const mapi::PropName& PropertyName,
                            const mapi::PropValue& value, std::int16_t ValueType, bool Create,
                            const std::string& GUID, bool SaveItem) {
  // guarded is true only between this call's PreSaveItem and its PostSaveItem, so releaseGuard
  // clears the guard only when this call set it and the write did not finish.
  bool guarded = false;
  auto releaseGuard = [&] { PostSaveIfOwned(guarded); };
  PropagatesAfter(kModule, "SetNamedProp", releaseGuard, [&] {
    auto utils = Required(AddinHost().MAPIUtils());
    const std::int32_t tag = NamedTag(*utils, MAPIObject, PropertyName, ValueType, Create, GUID);
    // For a string type the value is sent as text whatever the caller passed; other types go
    // through unchanged.
    const mapi::PropValue v = ValueType == mapi::PT_STRING8 ? mapi::PropValue(value.AsString()) : value;
    if (SaveItem) {
      // PreSaveItem raises when the guard is already set, before guarded becomes true, so a nested
      // call leaves the outer guard to its owner.
      PreSaveItem();
      guarded = true;
    }
    // The SaveItem flag is passed to SetProp, which saves inside the guard.
    utils->SetProp(MAPIObject, tag, v, SaveItem);
    if (guarded) {
      guarded = false;
      PostSaveItem();
    }
  });
}

// ---------------------------------------------------------------------------
// Saving under the item-send guard

void PLHUtils::PreSaveItem() {
  // The flag is a single bool, not a count: a second call before PostSaveItem raises error 5
  // instead of nesting.
  if (m_SquelchItemSend)
    com::Raise(com::errInvalidCall, kModule, "Called PreSaveItem again before PostSaveItem was called.");
  m_SquelchItemSend = true;
}

void PLHUtils::PostSaveItem() {
  // Clears unconditionally; paths that may not have set the flag go through PostSaveIfOwned.
  m_SquelchItemSend = false;
}

void PLHUtils::PostSaveIfOwned(bool owned) {
  if (owned) PostSaveItem();
}

void PLHUtils::SaveItem(const std::shared_ptr<ol::Item>& Item, bool IgnoreErrors) {
  SaveUnderGuard([&] { Required(Item)->Save(); }, IgnoreErrors);
}

void PLHUtils::SaveRDOItem(const std::shared_ptr<mapi::TVLRDOItem>& Item, bool IgnoreErrors) {
  SaveUnderGuard([&] { Required(Item)->Save(); }, IgnoreErrors);
}

void PLHUtils::SaveUnderGuard(const std::function<void()>& Save, bool IgnoreErrors) {
  bool guarded = false;
  // The same sequence as SetNamedProp: set the guard, save, clear it, with releaseGuard clearing
  // it when the save raises.
  auto save = [&] {
    auto releaseGuard = [&] { PostSaveIfOwned(guarded); };
    PropagatesAfter(kModule, "SaveItem", releaseGuard, [&] {
      PreSaveItem();
      guarded = true;
      Save();
      guarded = false;
      PostSaveItem();
    });
  };
  // The qualified ::IgnoreErrors is needed because the bool parameter of the same name hides the
  // free function; with it a nested-save error from PreSaveItem is swallowed too.
  if (IgnoreErrors)
    ::IgnoreErrors(save);
  else
    save();
}

bool PLHUtils::StampAndUntag(const std::shared_ptr<ol::Item>& Item) {
  ::IgnoreErrors([&] {
    // The stamp is written without saving, and "PLH Tag" is cleared forced off the folder's fields
    // unless AlwaysUseFolderFields lets EditFolderFields decide; the single save at the end
    // carries both changes.
    SetNamedProp(Required(Item)->MAPIOBJECT(), PLHPROP_LASTAUDITED, win::Now(), mapi::PT_SYSTIME, true,
                 PLHPROP_GUID, false);
  });
  ::IgnoreErrors(
      [&] { SetUserProperty(Required(Item)->UserProperties(), PLHPROP_TAG, mapi::olText, "", true); });
  // Only the save's outcome is returned; a failed stamp or untag shows nowhere.
  return ::IgnoreErrors([&] { SaveItem(Item, false); });
}

bool PLHUtils::PermDeleteItem(const std::shared_ptr<ol::Item>& Item) {
  // IgnoreErrors returns whether the call succeeded, so guarded is true only when this call set
  // the guard; inside another save the outer guard stays in place.
  bool guarded = ::IgnoreErrors([&] { PreSaveItem(); });
  ::IgnoreErrors([&] { Required(Item)->Save(); });
  // The guard is released between the save and the delete and set again below.
  PostSaveIfOwned(guarded);

  std::shared_ptr<mapi::TVLMAPIUtils> utils;
  std::shared_ptr<mapi::Message> message;
  ::IgnoreErrors([&] {
    utils = Required(AddinHost().MAPIUtils());
    // Either value stays null when this step fails.
    message = utils->OpenMessage(Required(Item)->EntryID());
  });
  guarded = ::IgnoreErrors([&] { PreSaveItem(); });
  // The delete goes through the library, not to Deleted Items; its success alone is the result.
  const bool deleted = ::IgnoreErrors([&] { Required(utils)->DeleteMessage(message); });
  PostSaveIfOwned(guarded);
  return deleted;
}

// ---------------------------------------------------------------------------
// Screening

bool PLHUtils::GeneralScreening(const std::string& InterceptionType, const std::shared_ptr<ol::Item>& Item,
                                bool Incoming, bool Outgoing, std::string* retSkipReason,
                                std::string* retSubject, std::string* retParentName, std::string* retDate) {
  // skip always yields false, so every early exit both records its reason and rejects the item.
  auto skip = [&](std::string reason) {
    if (retSkipReason) *retSkipReason = std::move(reason);
    return false;
  };
  // An error becomes a skip reason with its number: error 91 gives "Error 91 occurred in
  // GeneralScreening".
  auto failed = [&](const CachedError& e) {
    return skip("Error " + std::to_string(e.Number()) + " occurred in GeneralScreening");
  };
  return LogsAndRecovers(kModule, "GeneralScreening", failed, [&] {
    if (!Item) return skip("Item is nothing");
    // Class tests use casts; sharing items are matched by class name instead.
    if (std::dynamic_pointer_cast<ol::RemoteItem>(Item)) return skip("Item is RemoteItem");
    if (std::dynamic_pointer_cast<ol::NoteItem>(Item)) return skip("Item is NoteItem");
    if (Item->TypeName() == "SharingItem") return skip("Item is SharingItem");
    auto parent = Item->Parent();
    if (!parent) return skip("Item.Parent is nothing");

    auto contact = std::dynamic_pointer_cast<ol::ContactItem>(Item);
    // Contacts are named by full name, other items by subject.
    const std::string subject = contact ? contact->FullName() : Item->Subject();
    if (retSubject) *retSubject = subject;
    const std::string parentName = parent->Name();
    if (retParentName) *retParentName = parentName;
    std::string date;
    // Only mail takes a received or sent time, Incoming winning when both flags are set; other
    // items, and mail with neither flag, show their creation time.
    if (auto mail = std::dynamic_pointer_cast<ol::MailItem>(Item)) {
      if (Incoming)
        date = "[Recieved " + ScreeningDate(mail->ReceivedTime()) + "]";
      else if (Outgoing)
        date = "[Sent " + ScreeningDate(mail->SentOn()) + "]";
    }
    if (date.empty()) date = "[Created " + ScreeningDate(Item->CreationTime()) + "]";
    if (retDate) *retDate = date;

    // Names the item at the most verbose level only, which an administrator
    // turns on to trace what the add-in did with which item.
    modErrorHandling::LogMessage(
        [&] {
          return "Screening " + InterceptionType + " " + Item->TypeName() + " '" + subject + "' in '" +
                 parentName + "' " + date;
        },
        false);

    // Checked last, after the outputs are filled and the line is logged, so a tagged item still
    // reports its subject, folder and date.
    if (!GetUserProperty(Item->UserProperties(), PLHPROP_TAG).AsString().empty())
      return skip("PLHPROP_TAG is not empty");
    return true;
  });
}

// ---------------------------------------------------------------------------
// The lingering-reference check

void PLHUtils::SetCheckLinger(std::shared_ptr<ICheckLinger> Obj) {
  // Once the check has run the list is gone, so a late registration raises instead of being
  // silently lost.
  if (!m_LingerList) com::Raise(com::errObjectNotSet);
  m_LingerList->push_back(std::move(Obj));
}

void PLHUtils::CheckLingering() {
  // A missing list means the check ran already or Initialize never ran.
  if (!m_LingerList) {
    modErrorHandling::LogWarning("CheckLingering entered more than once");
    return;
  }
  // Objects registered during the check are asked too; an object that has
  // gone holds nothing and is not asked.
  auto warn = [](const CachedError&) { modErrorHandling::LogWarning("An ICheckLinger raised an error"); };
  // Front to back with removal after each call, so an object registered during the check is
  // appended and reached in turn; m_LingerList is tested on every pass because a nested
  // CheckLingering from a callee resets it.
  while (m_LingerList && !m_LingerList->empty()) {
    if (auto obj = m_LingerList->front().lock())
      LogsAndRecovers(kModule, "CheckLingering", warn, [&] { obj->CheckLingeringRefs(); });
    // The front leaves only after its call, so with n objects the loop makes n passes.
    if (m_LingerList && !m_LingerList->empty()) m_LingerList->erase(m_LingerList->begin());
  }
  // Closes the list for good until the next Initialize.
  m_LingerList.reset();
}
