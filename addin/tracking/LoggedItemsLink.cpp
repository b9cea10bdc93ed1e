/*
 * Keeps two parallel multi-valued string properties on a logged item's MAPI object, holding the
 * entry and store identifiers of the items linked to it. Initialize must run first, and every read
 * or write goes through the add-in's utilities, so after Kill or the add-in's kill event they
 * raise errObjectNotSet. LinkToItem appends one pair and keeps both lists the same length, and
 * LinkedCopies reads them back as pairs.
 */
#include "addin/tracking/LoggedItemsLink.h"

#include <algorithm>

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Error.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "support/modErrorHandling.h"

namespace {
const char kModule[] = "LoggedItemsLink";
}

void LoggedItemsLink::Initialize(std::shared_ptr<ITrackingHost> Parleyhold,
                                 const std::shared_ptr<ol::Item>& olItem, const std::string& MAPIPROP_EntryID,
                                 const std::string& MAPIPROP_StoreID) {
  Propagates(kModule, "Initialize", [&] {
    if (!Parleyhold || !olItem) com::Raise(com::errObjectNotSet);
    m_AddinKillSink = Parleyhold->KillEvent().Subscribe([this] { Addin_Kill(); });
    m_Addin = std::move(Parleyhold);
    m_MAPIObject = olItem->MAPIOBJECT();
    m_EntryIDProp = MAPIPROP_EntryID;
    m_StoreIDProp = MAPIPROP_StoreID;
  });
}

// Each reference is dropped in its own guard, so a failure releasing one still lets the others go.
void LoggedItemsLink::Kill() {
  IgnoreErrors([&] { m_AddinKillSink.Reset(); });
  IgnoreErrors([&] { auto addin = std::move(m_Addin); });
  IgnoreErrors([&] { auto item = std::move(m_MAPIObject); });
}

void LoggedItemsLink::Addin_Kill() {
  Kill();
}

// Once Kill has dropped the add-in, this raises errObjectNotSet, so every later read or write
// fails, or reads as no list in the guarded readers.
PLHUtils& LoggedItemsLink::MapiUtils() const {
  if (!m_Addin) com::Raise(com::errObjectNotSet);
  auto utils = m_Addin->Utils();
  if (!utils) com::Raise(com::errObjectNotSet);
  return *utils;
}

mapi::PropValue LoggedItemsLink::ReadList(const std::string& PropName) {
  return MapiUtils().GetNamedProp(m_MAPIObject, PropName, mapi::PT_MV_STRING8, false, PLHPROP_GUID);
}

mapi::PropValue LoggedItemsLink::LinkedEntryIDs() {
  return Propagates(kModule, "LinkedEntryIDs", [&] { return ReadList(m_EntryIDProp); });
}

mapi::PropValue LoggedItemsLink::LinkedStoreIDs() {
  return Propagates(kModule, "LinkedStoreIDs", [&] { return ReadList(m_StoreIDProp); });
}

// Any failure to read gives an empty value, so HasLinks and LinkToItem treat an unreadable list as
// no links.
mapi::PropValue LoggedItemsLink::EntryListOrNone() {
  mapi::PropValue list;
  IgnoreErrors([&] { list = ReadList(m_EntryIDProp); });
  return list;
}

bool LoggedItemsLink::HasLinks() {
  return !EntryListOrNone().IsEmpty();
}

// True only when both lists read without error and neither is empty; their lengths are not
// compared.
bool LoggedItemsLink::Validate() {
  bool valid = false;
  IgnoreErrors([&] { valid = !ReadList(m_EntryIDProp).IsEmpty() && !ReadList(m_StoreIDProp).IsEmpty(); });
  return valid;
}

void LoggedItemsLink::LinkToItem(const std::shared_ptr<ol::Item>& Item) {
  Propagates(kModule, "LinkToItem", [&] {
    if (!Item) com::Raise(com::errObjectNotSet);
    mapi::StringList entries, stores;
    // The entry list is read once: the read that tells whether there are
    // links gives the list as well.
    const mapi::PropValue linked = EntryListOrNone();
    if (!linked.IsEmpty()) {
      entries = linked.AsList();
      // A missing store list is padded like a short one rather than failing
      // every later link of this item.
      if (auto s = LinkedStoreIDs(); !s.IsEmpty()) stores = s.AsList();
    }
    // Both lists are cut or padded to n + 1. With two entries and no store list, stores becomes
    // two empty strings followed by the new item's store.
    const std::size_t n = entries.size();
    entries.resize(n + 1);
    stores.resize(n + 1);
    entries[n] = Item->EntryID();
    auto folder = Item->Parent();
    if (!folder) com::Raise(com::errObjectNotSet);
    stores[n] = folder->StoreID();

    auto& utils = MapiUtils();
    utils.SetNamedProp(m_MAPIObject, m_EntryIDProp, entries, mapi::PT_MV_STRING8, true, PLHPROP_GUID, false);
    utils.SetNamedProp(m_MAPIObject, m_StoreIDProp, stores, mapi::PT_MV_STRING8, true, PLHPROP_GUID, true);
  });
}

std::vector<LoggedItemsLink::LinkedCopy> LoggedItemsLink::LinkedCopies() {
  return Propagates(kModule, "LinkedCopies", [&] {
    std::vector<LinkedCopy> copies;
    const auto entries = ReadList(m_EntryIDProp);
    const auto stores = ReadList(m_StoreIDProp);
    if (!entries.IsList() || !stores.IsList()) return copies;
    const auto& e = entries.AsList();
    const auto& s = stores.AsList();
    // Pairs are taken up to the length of the shorter list, and a pair with an empty side, such as
    // one padded by LinkToItem, is left out.
    for (std::size_t i = 0; i < std::min(e.size(), s.size()); ++i)
      if (!e[i].empty() && !s[i].empty()) copies.push_back({e[i], s[i]});
    return copies;
  });
}
