#include "host/outlook/Explorers.h"

#include <algorithm>

#include "host/outlook/Explorer.h"

namespace ol {

std::shared_ptr<Explorer> Explorers::Add(const std::shared_ptr<MAPIFolder>& folder, std::int32_t) {
  auto e = std::make_shared<Explorer>(m_App, folder);
  m_Items.push_back(e);
  NewExplorer.Raise(e);
  return e;
}

void Explorers::Remove(const std::shared_ptr<Explorer>& explorer) {
  std::erase(m_Items, explorer);
}

}  // namespace ol
