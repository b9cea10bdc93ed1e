// One command bar that the client has declared: a name and the window class
// (explorers or inspectors) in which it must exist. It keeps no live bar:
// every operation looks the bar up by name in the window's bars.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commandbars/Specification.h"

class DeckWarden;

class bar : public Specification {
 public:
  std::string TypeName() const override { return "bar"; }

  // Enters the declaration in the manager's Bars; a name already declared
  // for the class raises 457 and stores nothing.
  void Initialize(const std::shared_ptr<DeckWarden>& theManager, const std::string& theName,
                  std::int32_t theWindowClass);
  // Removes the custom bar of that name from every open window of the class.
  void Delete() override;
  // Puts a new bar into every open window of the class, in place of a custom
  // one of that name; the host's own bar of that name is kept. A window whose
  // bars cannot be had, or that refuses the new bar, ends it with that error.
  void Create() override;
  // Tells the client (UpdateBar) when a window that carries the bar becomes active.
  void WindowSwitch(const com::ObjectPtr& ActiveWindow) override;

 private:
  com::Collection<com::ObjectPtr>& Registry(DeckWarden& manager) const override;
  void DeleteFrom(const com::ObjectPtr& Window);
  void CreateOn(const com::ObjectPtr& Window);

  std::string m_Name;
  std::int32_t m_WindowClass = 0;
};
