// The items of a folder as the client shows them: a live view of the folder
// in its sort order, a GetFirst/GetNext cursor, Find/FindNext, and the events
// ItemAdd, ItemChange and ItemRemove, raised inside the save, move or delete
// that causes them.
//
// The cursor is a place in the live list, and the list changes under it while
// the item events run:
// - an item that arrives ahead of the cursor moves the items after it one
//   place on, so the next GetNext gives the item already read once more (a
//   walker that counts such arrivals skips one result for each); an item that
//   arrives behind the cursor is met in turn;
// - an item that leaves the list (deleted, moved away) takes its place with
//   it: when it stood ahead of the cursor or under it, the cursor moves back
//   with the list, so GetNext gives the item that followed the last one read.
//   A removal never makes a walk skip or repeat another item;
// - a saved item whose sort field changed leaves its place and arrives at its
//   new one, by the two rules above.
// FindNext follows the same rules from the item Find or FindNext gave last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/OneBasedList.h"
#include "host/mapi/IFolderHolder.h"
#include "host/mapi/PropValue.h"
#include "host/outlook/Filter.h"

namespace mapi {
class Folder;
class Message;
}  // namespace mapi

namespace ol {

class Application;
class Item;

class Items : public com::OneBasedList<ol::Item>, public mapi::IFolderHolder {
 public:
  static std::shared_ptr<Items> Create(std::weak_ptr<Application> app, std::shared_ptr<mapi::Folder> folder);
  std::string TypeName() const override { return "Items"; }

  // A new, unsaved item of the item type (or message class) in this folder.
  std::shared_ptr<ol::Item> Add(std::int32_t itemType = 0);
  std::shared_ptr<ol::Item> Add(const std::string& messageClass);

  // Sorts by a field (its name or the name the client shows: "Created",
  // "[CreationTime]"...); equal items keep their order. An unknown field
  // raises errCannotParse.
  void Sort(const std::string& property, bool descending = false);
  std::shared_ptr<ol::Item> GetFirst();
  std::shared_ptr<ol::Item> GetNext();

  // The first item that matches the filter (see Filter), or none; a filter
  // that does not parse raises errCannotParse.
  std::shared_ptr<ol::Item> Find(const std::string& filter);
  // The next item that matches the last Find's filter, or none.
  std::shared_ptr<ol::Item> FindNext();

  com::Event<const std::shared_ptr<ol::Item>&> ItemAdd;
  com::Event<const std::shared_ptr<ol::Item>&> ItemChange;
  com::Event<> ItemRemove;

  std::shared_ptr<mapi::Folder> HeldFolder() const override { return m_Folder; }

 private:
  // One item of the live list with its sort field as it was saved.
  struct Entry {
    std::shared_ptr<mapi::Message> message;
    mapi::PropValue key;
  };

  Items(std::weak_ptr<Application> app, std::shared_ptr<mapi::Folder> folder)
      : m_App(std::move(app)), m_Folder(std::move(folder)) {}
  std::size_t Size() const override;
  std::shared_ptr<ol::Item> At(std::size_t position) const override;
  // A new object on the item, as the client gives one for each read.
  std::shared_ptr<ol::Item> WrapItem(const std::shared_ptr<mapi::Message>& m) const;
  std::shared_ptr<ol::Item> FindFrom(std::ptrdiff_t start);

  // The live list, sorted once and then kept in order by the folder's
  // notifications.
  const std::vector<Entry>& View() const;
  Entry EntryOf(const std::shared_ptr<mapi::Message>& m) const;
  bool Before(const Entry& a, const Entry& b) const;
  std::optional<std::size_t> PlaceOf(const std::shared_ptr<mapi::Message>& m) const;
  void Arrived(const std::shared_ptr<mapi::Message>& m);
  void Left(const std::shared_ptr<mapi::Message>& m);
  void Changed(const std::shared_ptr<mapi::Message>& m);

  std::weak_ptr<Application> m_App;
  std::shared_ptr<mapi::Folder> m_Folder;
  const mapi::ItemFields::Field* m_SortField = nullptr;
  bool m_Descending = false;
  mutable std::optional<std::vector<Entry>> m_View;
  // Places in the live list of the item read last; -1 is before the first.
  std::ptrdiff_t m_Cursor = 0;
  std::optional<Filter> m_Filter;
  std::ptrdiff_t m_FindPos = 0;
  std::vector<com::Subscription> m_Subscriptions;
};

}  // namespace ol
