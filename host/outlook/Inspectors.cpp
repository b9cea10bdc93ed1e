/*
 * Keeps the open inspectors: Add checks the window fault, opens an inspector on a non-null item
 * with its command bars and raises NewInspector, Find matches by stored item and Remove by
 * identity.
 */
#include "host/outlook/Inspectors.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Message.h"
#include "host/outlook/Application.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Item.h"

namespace ol {

std::shared_ptr<Inspector> Inspectors::Add(const std::shared_ptr<ol::Item>& item) {
  if (!item) com::Raise(com::errObjectNotSet);
  if (auto app = m_App.lock()) app->CheckWindowOperation(mapi::Op::OpenWindow, "Inspector");
  auto i = std::make_shared<Inspector>(m_App, item);
  i->AttachCommandBars();
  m_Items.push_back(i);
  NewInspector.Raise(i);
  return i;
}

std::shared_ptr<Inspector> Inspectors::Find(const std::shared_ptr<mapi::Message>& message) const {
  for (auto& i : m_Items)
    if (i->CurrentItem() && i->CurrentItem()->HeldMessage()->SameItem(*message)) return i;
  return nullptr;
}

void Inspectors::Remove(const std::shared_ptr<Inspector>& inspector) {
  std::erase(m_Items, inspector);
}

}  // namespace ol
