// The open inspectors of the application, in order of opening.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"

namespace mapi {
class Message;
}

namespace ol {

class Application;
class Inspector;
class Item;

class Inspectors : public com::Object {
 public:
  explicit Inspectors(std::weak_ptr<Application> app) : m_App(std::move(app)) {}
  std::string TypeName() const override { return "Inspectors"; }

  std::int32_t Count() const { return static_cast<std::int32_t>(m_Items.size()); }
  // 1-based; error 9 outside 1..Count. The same object every time.
  std::shared_ptr<Inspector> Item(std::int32_t index) const;
  // Opens a new inspector on the item (not shown yet); NewInspector is raised.
  std::shared_ptr<Inspector> Add(const std::shared_ptr<ol::Item>& item);

  com::Event<const std::shared_ptr<Inspector>&> NewInspector;

  // The open inspector showing the stored item, or none.
  std::shared_ptr<Inspector> Find(const std::shared_ptr<mapi::Message>& message) const;
  // Used by a closing inspector.
  void Remove(const std::shared_ptr<Inspector>& inspector);

 private:
  std::weak_ptr<Application> m_App;
  std::vector<std::shared_ptr<Inspector>> m_Items;
};

}  // namespace ol
