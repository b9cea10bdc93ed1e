// The open explorers of the application, in order of opening.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"

namespace ol {

class Application;
class Explorer;
class MAPIFolder;

class Explorers : public com::Object {
 public:
  explicit Explorers(std::weak_ptr<Application> app) : m_App(std::move(app)) {}
  std::string TypeName() const override { return "Explorers"; }

  std::int32_t Count() const { return static_cast<std::int32_t>(m_Items.size()); }
  // 1-based; error 9 outside 1..Count. The same object every time.
  std::shared_ptr<Explorer> Item(std::int32_t index) const;
  // Opens a new explorer on the folder (not shown yet); NewExplorer is raised.
  std::shared_ptr<Explorer> Add(const std::shared_ptr<MAPIFolder>& folder, std::int32_t displayMode = 0);

  com::Event<const std::shared_ptr<Explorer>&> NewExplorer;

  // Used by a closing explorer.
  void Remove(const std::shared_ptr<Explorer>& explorer);

 private:
  std::weak_ptr<Application> m_App;
  std::vector<std::shared_ptr<Explorer>> m_Items;
};

}  // namespace ol
