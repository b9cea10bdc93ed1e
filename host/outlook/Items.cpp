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

std::shared_ptr<Items> Items::Create(std::weak_ptr<Application> app, std::shared_ptr<mapi::Folder> folder) {
  auto items = std::shared_ptr<Items>(new Items(std::move(app), std::move(folder)));
  std::weak_ptr<Items> weak = items;
  auto& f = *items->m_Folder;
  items->m_Subscriptions.push_back(f.MessageAdded.Subscribe([weak](const std::shared_ptr<mapi::Message>& m) {
    if (auto self = weak.lock()) self->ItemAdd.Raise(self->WrapItem(m));
  }));
  items->m_Subscriptions.push_back(
      f.MessageChanged.Subscribe([weak](const std::shared_ptr<mapi::Message>& m) {
        if (auto self = weak.lock()) self->ItemChange.Raise(self->WrapItem(m));
      }));
  items->m_Subscriptions.push_back(f.MessageRemoved.Subscribe([weak](const std::shared_ptr<mapi::Message>&) {
    if (auto self = weak.lock()) self->ItemRemove.Raise();
  }));
  return items;
}

std::shared_ptr<ol::Item> Items::WrapItem(const std::shared_ptr<mapi::Message>& m) const {
  return ol::Item::Wrap(m_App, m);
}

std::vector<std::shared_ptr<mapi::Message>> Items::SortedMessages() const {
  m_Folder->CheckReachable();
  auto list = m_Folder->Messages();
  if (m_SortField) {
    const auto* field = m_SortField;
    auto key = [field](const std::shared_ptr<mapi::Message>& m) { return mapi::ItemFields::Get(*m, *field); };
    auto less = [&](const std::shared_ptr<mapi::Message>& a, const std::shared_ptr<mapi::Message>& b) {
      auto x = key(a), y = key(b);
      if (x.IsEmpty() || y.IsEmpty()) return x.IsEmpty() && !y.IsEmpty();
      if (auto dx = std::get_if<com::Date>(&x.value())) return *dx < y.AsDate();
      if (auto ix = std::get_if<std::int32_t>(&x.value())) return *ix < y.AsLong();
      return com::UCase(x.AsString()) < com::UCase(y.AsString());
    };
    if (m_Descending)
      std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return less(b, a); });
    else
      std::stable_sort(list.begin(), list.end(), less);
  }
  return list;
}

std::size_t Items::Size() const {
  m_Folder->CheckReachable();
  return m_Folder->Messages().size();
}

std::shared_ptr<ol::Item> Items::At(std::size_t position) const {
  return WrapItem(SortedMessages()[position]);
}

std::shared_ptr<ol::Item> Items::Add(std::int32_t itemType) {
  return Add(mapi::ItemFields::DefaultMessageClass(itemType));
}

std::shared_ptr<ol::Item> Items::Add(const std::string& messageClass) {
  auto m = m_Folder->CreateMessage(messageClass);
  if (!m) com::Raise(com::errObjectNotSet, "Outlook", "The item could not be created.");
  return WrapItem(m);
}

void Items::Sort(const std::string& property, bool descending) {
  const auto* field = mapi::ItemFields::Find(property);
  if (!field) com::Raise(errCannotParse, "Outlook", "The property \"" + property + "\" is unknown.");
  m_SortField = field;
  m_Descending = descending;
}

std::shared_ptr<ol::Item> Items::GetFirst() {
  m_Cursor = 0;
  auto list = SortedMessages();
  return list.empty() ? nullptr : WrapItem(list[0]);
}

std::shared_ptr<ol::Item> Items::GetNext() {
  auto list = SortedMessages();
  if (m_Cursor + 1 >= list.size()) {
    m_Cursor = list.size();
    return nullptr;
  }
  return WrapItem(list[++m_Cursor]);
}

std::shared_ptr<ol::Item> Items::Find(const std::string& filter) {
  m_Filter.reset();
  auto session = m_Folder->GetSession();
  if (!session) com::Raise(com::errObjectNotSet);
  m_Folder->CheckReachable();
  session->Faults().Check(mapi::Operation{mapi::Op::Find, nullptr, m_Folder.get(), 0, filter});
  m_Filter = Filter::Parse(filter);
  auto found = FindFrom(0);
  session->Faults().Done(mapi::Op::Find);
  return found;
}

std::shared_ptr<ol::Item> Items::FindNext() {
  if (!m_Filter) return nullptr;
  return FindFrom(m_FindPos + 1);
}

std::shared_ptr<ol::Item> Items::FindFrom(std::size_t start) {
  auto list = SortedMessages();
  for (std::size_t i = start; i < list.size(); ++i) {
    if (m_Filter->Matches(*list[i])) {
      m_FindPos = i;
      return WrapItem(list[i]);
    }
  }
  m_FindPos = list.size();
  return nullptr;
}

}  // namespace ol
