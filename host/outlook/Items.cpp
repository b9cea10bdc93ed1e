/*
 * Keeps a folder's messages as a list of entries, each holding its sort key as read, and serves a
 * GetFirst/GetNext cursor and a filtered Find/FindNext over that list. Create subscribes to the
 * folder's add, change and remove notifications. Each notification first updates the list through
 * Arrived, Changed or Left, then raises the matching item event. View builds the list lazily with
 * a stable sort and rebuilds it whenever its length differs from the folder's; Sort discards it so
 * the next read re-sorts. Left moves the cursor and the find position back when an entry at or
 * before them goes.
 */
#include "host/outlook/Items.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Item.h"

namespace ol {

namespace {

// The client's order of field values: no value first, then dates, numbers
// and texts (without regard to case) by value.
bool KeyLess(const mapi::PropValue& x, const mapi::PropValue& y) {
  // An empty key sorts before any value, and two empty keys are equal. For example, (empty, 5)
  // gives true, while (5, empty) and (empty, empty) give false.
  if (x.IsEmpty() || y.IsEmpty()) return x.IsEmpty() && !y.IsEmpty();
  // The left value's kind decides the comparison, and the right one is converted to match it.
  if (auto dx = std::get_if<com::Date>(&x.value())) return *dx < y.AsDate();
  if (auto ix = std::get_if<std::int32_t>(&x.value())) return *ix < y.AsLong();
  // Anything that is neither a date nor a 32-bit number is compared as upper-cased text, so
  // "apple" and "Apple" are equal.
  return com::UCase(x.AsString()) < com::UCase(y.AsString());
}

// A place at or after `removed` moves back with the list.
void StepBackFor(std::ptrdiff_t& place, std::size_t removed) {
  // For example, with the place at 3, removing 1 or 3 gives 2 and removing 4 leaves 3. A place of
  // -1 never moves, since a removed index is never below 0.
  if (static_cast<std::ptrdiff_t>(removed) <= place) --place;
}

}  // namespace

std::shared_ptr<Items> Items::Create(std::weak_ptr<Application> app, std::shared_ptr<mapi::Folder> folder) {
  // The constructor is private, so make_shared cannot reach it.
  auto items = std::shared_ptr<Items>(new Items(std::move(app), std::move(folder)));
  // Handlers hold only a weak pointer, because the subscriptions live inside the object and a
  // strong pointer there would keep it alive.
  std::weak_ptr<Items> weak = items;
  auto& f = *items->m_Folder;
  items->m_Subscriptions.push_back(f.MessageAdded.Subscribe([weak](const std::shared_ptr<mapi::Message>& m) {
    if (auto self = weak.lock()) {
      // The list is updated before the event, so a handler that walks the cursor already sees the
      // item in its place.
      self->Arrived(m);
      self->ItemAdd.Raise(self->WrapItem(m));
    }
  }));
  items->m_Subscriptions.push_back(
      f.MessageChanged.Subscribe([weak](const std::shared_ptr<mapi::Message>& m) {
        if (auto self = weak.lock()) {
          self->Changed(m);
          self->ItemChange.Raise(self->WrapItem(m));
        }
      }));
  items->m_Subscriptions.push_back(
      f.MessageRemoved.Subscribe([weak](const std::shared_ptr<mapi::Message>& m) {
        if (auto self = weak.lock()) {
          self->Left(m);
          // The removal event carries no item.
          self->ItemRemove.Raise();
        }
      }));
  return items;
}

std::shared_ptr<ol::Item> Items::WrapItem(const std::shared_ptr<mapi::Message>& m) const {
  // Every call opens and wraps the message anew, so two reads of one item give two objects.
  return ol::Item::Wrap(m_App, m->Open());
}

// ---------------------------------------------------------------------------
// The live list

Items::Entry Items::EntryOf(const std::shared_ptr<mapi::Message>& m) const {
  // With no sort field, every key is empty.
  return Entry{m, m_SortField ? mapi::ItemFields::Get(*m, *m_SortField) : mapi::PropValue()};
}

bool Items::Before(const Entry& a, const Entry& b) const {
  // Because nothing sorts before anything, the stable sort keeps the folder's order and
  // upper_bound inserts at the end.
  if (!m_SortField) return false;  // unsorted: in order of arrival
  // Descending swaps the operands, so empty keys come last; equal keys still keep their order.
  return m_Descending ? KeyLess(b.key, a.key) : KeyLess(a.key, b.key);
}

const std::vector<Items::Entry>& Items::View() const {
  m_Folder->CheckReachable();
  const auto& messages = m_Folder->Messages();
  // Items restored without a notification are taken in by sorting afresh.
  if (!m_View || m_View->size() != messages.size()) {
    std::vector<Entry> view;
    view.reserve(messages.size());
    for (const auto& m : messages) view.push_back(EntryOf(m));
    // A stable sort leaves equal keys in the folder's order, which is the order of arrival.
    std::stable_sort(view.begin(), view.end(),
                     [this](const Entry& a, const Entry& b) { return Before(a, b); });
    m_View = std::move(view);
  }
  return *m_View;
}

std::optional<std::size_t> Items::PlaceOf(const std::shared_ptr<mapi::Message>& m) const {
  if (!m_View) return std::nullopt;
  // Entries are matched by message pointer identity, with a linear search.
  auto it = std::find_if(m_View->begin(), m_View->end(), [&](const Entry& e) { return e.message == m; });
  if (it == m_View->end()) return std::nullopt;
  return static_cast<std::size_t>(it - m_View->begin());
}

void Items::Arrived(const std::shared_ptr<mapi::Message>& m) {
  // Not sorted yet, or sorted afresh with the item in it already.
  if (!m_View || m_View->size() >= m_Folder->Messages().size()) return;
  Entry entry = EntryOf(m);
  // After the items that sort equal to it: it is the latest to arrive.
  auto at = std::upper_bound(m_View->begin(), m_View->end(), entry,
                             [this](const Entry& a, const Entry& b) { return Before(a, b); });
  m_View->insert(at, std::move(entry));
}

void Items::Left(const std::shared_ptr<mapi::Message>& m) {
  auto place = PlaceOf(m);
  if (!place) return;
  // After the erase, the entries behind it shift one place down, so the two places that point into
  // the list follow them.
  m_View->erase(m_View->begin() + static_cast<std::ptrdiff_t>(*place));
  StepBackFor(m_Cursor, *place);
  StepBackFor(m_FindPos, *place);
}

void Items::Changed(const std::shared_ptr<mapi::Message>& m) {
  auto place = PlaceOf(m);
  // An unsorted list never reorders on a change.
  if (!place || !m_SortField) return;
  Entry now = EntryOf(m);
  const Entry& was = (*m_View)[*place];
  // A key neither less nor greater than the old one counts as unchanged, for example text
  // differing only in case.
  if (!KeyLess(was.key, now.key) && !KeyLess(now.key, was.key)) return;
  // Left shortens the list by one, so Arrived's length check lets the entry back in at its new
  // place.
  Left(m);
  Arrived(m);
}

std::size_t Items::Size() const {
  return View().size();
}

std::shared_ptr<ol::Item> Items::At(std::size_t position) const {
  return WrapItem(View()[position].message);
}

// ---------------------------------------------------------------------------
// Members

std::shared_ptr<ol::Item> Items::Add(std::int32_t itemType) {
  // An item type is turned into its default message class.
  return Add(mapi::ItemFields::DefaultMessageClass(itemType));
}

std::shared_ptr<ol::Item> Items::Add(const std::string& messageClass) {
  auto m = m_Folder->CreateMessage(messageClass);
  // When the folder gives no message, errObjectNotSet is raised.
  if (!m) com::Raise(com::errObjectNotSet, "Outlook", "The item could not be created.");
  return WrapItem(m);
}

void Items::Sort(const std::string& property, bool descending) {
  const auto* field = mapi::ItemFields::Find(property);
  // An unknown field raises before anything changes, so the previous sort stays.
  if (!field) com::Raise(errCannotParse, "Outlook", "The property \"" + property + "\" is unknown.");
  m_SortField = field;
  m_Descending = descending;
  // Dropping the list forces a re-sort on the next read; the cursor and the find position are not
  // reset.
  m_View.reset();
}

std::shared_ptr<ol::Item> Items::GetFirst() {
  // On an empty list the cursor stays at 0 and no item is returned.
  m_Cursor = 0;
  const auto& view = View();
  return view.empty() ? nullptr : WrapItem(view[0].message);
}

std::shared_ptr<ol::Item> Items::GetNext() {
  const auto& view = View();
  const auto size = static_cast<std::ptrdiff_t>(view.size());
  // For example, with 3 entries and the cursor at 2, the cursor is set to 3 and nothing is
  // returned, as every later GetNext does too. With the cursor at 0, entry 1 is returned and the
  // cursor becomes 1.
  if (m_Cursor + 1 >= size) {
    m_Cursor = size;
    return nullptr;
  }
  return WrapItem(view[static_cast<std::size_t>(++m_Cursor)].message);
}

std::shared_ptr<ol::Item> Items::Find(const std::string& filter) {
  // The old filter is cleared first, so when the check or the parse raises, FindNext gives
  // nothing.
  m_Filter.reset();
  auto session = m_Folder->GetSession();
  if (!session) com::Raise(com::errObjectNotSet);
  m_Folder->CheckReachable();
  // The fault check comes before parsing, and Done is reported only when the search ran without
  // raising.
  session->Faults().Check(mapi::Operation{mapi::Op::Find, nullptr, m_Folder.get(), 0, filter});
  m_Filter = Filter::Parse(filter);
  auto found = FindFrom(0);
  session->Faults().Done(mapi::Op::Find);
  return found;
}

std::shared_ptr<ol::Item> Items::FindNext() {
  if (!m_Filter) return nullptr;
  // The search resumes after the last item found; after a search that found nothing, the start
  // lies past the end.
  return FindFrom(m_FindPos + 1);
}

std::shared_ptr<ol::Item> Items::FindFrom(std::ptrdiff_t start) {
  const auto& view = View();
  const auto size = static_cast<std::ptrdiff_t>(view.size());
  // A find position stepped back to -1 by a removal is clamped to 0, so the search starts at the
  // first entry.
  for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(start, 0); i < size; ++i) {
    const auto& m = view[static_cast<std::size_t>(i)].message;
    if (m_Filter->Matches(*m)) {
      m_FindPos = i;
      return WrapItem(m);
    }
  }
  // With no match the position is set to the end, so the next FindNext starts past it.
  m_FindPos = size;
  return nullptr;
}

}  // namespace ol
