// A collection of controls: the live controls of one bar (Add puts a new one
// there), or what a search found, fixed when the search ran.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/OneBasedList.h"

namespace office {

class CommandBar;
class CommandBarControl;

class CommandBarControls : public com::OneBasedList<CommandBarControl> {
 public:
  // The controls of the bar, as they are at each call.
  explicit CommandBarControls(std::weak_ptr<CommandBar> bar) : m_Bar(std::move(bar)) {}
  // What a search found.
  explicit CommandBarControls(std::vector<std::shared_ptr<CommandBarControl>> found)
      : m_Found(std::move(found)), m_Fixed(true) {}
  std::string TypeName() const override;

  // The bar that holds the controls; none for a search's result.
  std::shared_ptr<CommandBar> Parent() const;

  // Adds a control of the type (1 button, 2 edit, 3 drop-down, 4 combo box, 10
  // popup) before the 1-based position Before (default: at the end). Only
  // custom controls (Id 1) are made here. A bar protected against
  // customizing refuses (errMethodFailed); other wrong arguments raise 5.
  std::shared_ptr<CommandBarControl> Add(std::int32_t Type, std::optional<std::int32_t> Id = std::nullopt,
                                         const std::string& Parameter = {},
                                         std::optional<std::int32_t> Before = std::nullopt,
                                         bool Temporary = false);

 private:
  const std::vector<std::shared_ptr<CommandBarControl>>& List() const;
  std::size_t Size() const override { return List().size(); }
  std::shared_ptr<CommandBarControl> At(std::size_t position) const override { return List()[position]; }
  std::weak_ptr<CommandBar> m_Bar;
  std::vector<std::shared_ptr<CommandBarControl>> m_Found;
  bool m_Fixed = false;
};

}  // namespace office
