// One pair of link lists on a source item: the entry and store identifiers
// of the copies the add-in made of it (its logged copies, or its shared
// copies). Created by its user, used for a few calls and killed at once; the
// application object's Kill event kills a link left alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/mapi/PropValue.h"

class ITrackingHost;
class PLHUtils;
namespace ol {
class Item;
}

class LoggedItemsLink {
 public:
  // A copy as the lists name it.
  struct LinkedCopy {
    std::string EntryID;
    std::string StoreID;
    friend bool operator==(const LinkedCopy&, const LinkedCopy&) = default;
  };

  LoggedItemsLink() = default;
  LoggedItemsLink(const LoggedItemsLink&) = delete;
  LoggedItemsLink& operator=(const LoggedItemsLink&) = delete;

  // Keeps the application object, the item's MAPI object and the names of
  // the entry-identifier and store-identifier list properties.
  void Initialize(std::shared_ptr<ITrackingHost> Parleyhold, const std::shared_ptr<ol::Item>& olItem,
                  const std::string& MAPIPROP_EntryID, const std::string& MAPIPROP_StoreID);
  // Lets go of the application object and the item; may be called again.
  void Kill();

  // The lists as stored: a list of texts, or nothing when the item has none.
  mapi::PropValue LinkedEntryIDs();
  mapi::PropValue LinkedStoreIDs();
  // The entry-identifier list has a value; false when it cannot be read.
  bool HasLinks();
  // Both lists have a value (their lengths are not compared); false when
  // either is missing or cannot be read.
  bool Validate();
  // Appends the copy's entry identifier and its folder's store identifier
  // and saves the item once, after both lists are written. A store list
  // shorter than the entry list (or missing) is first padded with empty
  // elements, so that the new pair shares one index.
  void LinkToItem(const std::shared_ptr<ol::Item>& Item);

  // The copies the lists name, in the order they were linked: element i of
  // both lists where both are there and not empty. Lists damaged by hand or
  // by another program give fewer pairs, never an error: an entry beyond the
  // end of the store list or with an empty half is left out, and a property
  // that is not a list gives none.
  std::vector<LinkedCopy> LinkedCopies();

 private:
  void Addin_Kill();
  PLHUtils& MapiUtils() const;
  mapi::PropValue ReadList(const std::string& PropName);
  // The entry-identifier list, or nothing when it is missing or cannot be read.
  mapi::PropValue EntryListOrNone();

  std::shared_ptr<ITrackingHost> m_Addin;
  com::Subscription m_AddinKillSink;
  com::ObjectPtr m_MAPIObject;
  std::string m_EntryIDProp;
  std::string m_StoreIDProp;
};
