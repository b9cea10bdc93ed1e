/*
 * Keeps the open explorers: Add checks the application's window fault, builds an explorer on the
 * folder with its command bars, stores it and raises NewExplorer, and Remove drops one by
 * identity.
 */
#include "host/outlook/Explorers.h"

#include <algorithm>

#include "host/mapi/FaultInjector.h"
#include "host/outlook/Application.h"
#include "host/outlook/Explorer.h"

namespace ol {

std::shared_ptr<Explorer> Explorers::Add(const std::shared_ptr<MAPIFolder>& folder, std::int32_t) {
  if (auto app = m_App.lock()) app->CheckWindowOperation(mapi::Op::OpenWindow, "Explorer");
  auto e = std::make_shared<Explorer>(m_App, folder);
  e->AttachCommandBars();
  m_Items.push_back(e);
  // NewExplorer is raised after the push, so a handler already finds the new explorer in the list.
  NewExplorer.Raise(e);
  return e;
}

void Explorers::Remove(const std::shared_ptr<Explorer>& explorer) {
  std::erase(m_Items, explorer);
}

}  // namespace ol
