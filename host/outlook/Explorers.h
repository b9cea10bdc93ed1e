// The open explorers of the application, in order of opening; Item gives the
// same object every time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/OneBasedList.h"

namespace ol {

class Application;
class Explorer;
class MAPIFolder;

class Explorers : public com::OneBasedList<Explorer> {
 public:
  explicit Explorers(std::weak_ptr<Application> app) : m_App(std::move(app)) {}
  std::string TypeName() const override { return "Explorers"; }

  // Opens a new explorer on the folder (not shown yet); NewExplorer is raised.
  std::shared_ptr<Explorer> Add(const std::shared_ptr<MAPIFolder>& folder, std::int32_t displayMode = 0);

  com::Event<const std::shared_ptr<Explorer>&> NewExplorer;

  // Used by a closing explorer.
  void Remove(const std::shared_ptr<Explorer>& explorer);

 private:
  std::size_t Size() const override { return m_Items.size(); }
  std::shared_ptr<Explorer> At(std::size_t position) const override { return m_Items[position]; }

  std::weak_ptr<Application> m_App;
  std::vector<std::shared_ptr<Explorer>> m_Items;
};

}  // namespace ol
