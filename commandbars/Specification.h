// What the manager knows of a bar or control declaration: the operations it
// calls on every declaration by name, late-bound, so that one walk over its
// registry serves both kinds. A declaration that does not take part in an
// operation does nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/com/Collection.h"
#include "host/com/Object.h"

class DeckWarden;

class Specification : public com::Object {
 public:
  virtual void Create() = 0;
  virtual void Delete() = 0;
  virtual void WindowSwitch(const com::ObjectPtr& ActiveWindow) = 0;
  virtual void SelectionChange() {}
  virtual void ContextMenuAvailable(const com::ObjectPtr& /*ContextMenu*/) {}
  // Takes the declaration out of the manager's registry and lets the manager go.
  virtual void Kill();

  // "Create", "Delete", "WindowSwitch" (the window), "SelectionChange",
  // "ContextMenuAvailable" (the menu) and "Kill".
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 protected:
  // The manager's registry of this kind of declaration (Bars or Controls).
  virtual com::Collection<com::ObjectPtr>& Registry(DeckWarden& manager) const = 0;
  // Whether the registry holds a declaration under the key already.
  bool IsDeclared(DeckWarden& theManager, const std::string& key) const;
  // Keeps the manager and the key, and enters the declaration in the registry.
  void Enter(const std::shared_ptr<DeckWarden>& theManager, const std::string& key);
  // The owning manager, kept alive for the call; 91 once killed.
  std::shared_ptr<DeckWarden> Manager() const;

  std::shared_ptr<DeckWarden> m_Manager;  // released by Kill
  std::string m_Key;                      // the key in the manager's registry
};
