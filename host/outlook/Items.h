// The items of a folder as the client shows them: a live view of the folder
// in its sort order, a GetFirst/GetNext cursor that is a position in that
// live list (an item that arrives ahead of the cursor moves the items after
// it one place on), Find/FindNext, and the events ItemAdd, ItemChange and
// ItemRemove, raised inside the save, move or delete that causes them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/OneBasedList.h"
#include "host/mapi/IFolderHolder.h"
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
  Items(std::weak_ptr<Application> app, std::shared_ptr<mapi::Folder> folder)
      : m_App(std::move(app)), m_Folder(std::move(folder)) {}
  std::size_t Size() const override;
  std::shared_ptr<ol::Item> At(std::size_t position) const override;
  std::vector<std::shared_ptr<mapi::Message>> SortedMessages() const;
  std::shared_ptr<ol::Item> WrapItem(const std::shared_ptr<mapi::Message>& m) const;
  std::shared_ptr<ol::Item> FindFrom(std::size_t start);

  std::weak_ptr<Application> m_App;
  std::shared_ptr<mapi::Folder> m_Folder;
  const mapi::ItemFields::Field* m_SortField = nullptr;
  bool m_Descending = false;
  std::size_t m_Cursor = 0;
  std::optional<Filter> m_Filter;
  std::size_t m_FindPos = 0;
  std::vector<com::Subscription> m_Subscriptions;
};

}  // namespace ol
