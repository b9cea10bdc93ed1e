// The open inspectors of the application, in order of opening.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/OneBasedList.h"

namespace mapi {
class Message;
}

namespace ol {

class Application;
class Inspector;
class Item;

class Inspectors : public com::OneBasedList<Inspector> {
 public:
  explicit Inspectors(std::weak_ptr<Application> app) : m_App(std::move(app)) {}
  std::string TypeName() const override { return "Inspectors"; }

  // Opens a new inspector on the item (not shown yet); NewInspector is raised.
  std::shared_ptr<Inspector> Add(const std::shared_ptr<ol::Item>& item);

  com::Event<const std::shared_ptr<Inspector>&> NewInspector;

  // The open inspector showing the stored item (through any object on it), or none.
  std::shared_ptr<Inspector> Find(const std::shared_ptr<mapi::Message>& message) const;
  // Used by a closing inspector.
  void Remove(const std::shared_ptr<Inspector>& inspector);

 private:
  std::size_t Size() const override { return m_Items.size(); }
  std::shared_ptr<Inspector> At(std::size_t position) const override { return m_Items[position]; }

  std::weak_ptr<Application> m_App;
  std::vector<std::shared_ptr<Inspector>> m_Items;
};

}  // namespace ol
