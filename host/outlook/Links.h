// The contact links of an item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {
class Message;
}

namespace ol {

class Application;
class Item;
class Link;

class Links : public com::Object {
 public:
  Links(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : m_App(std::move(app)), m_Message(std::move(message)) {}
  std::string TypeName() const override { return "Links"; }

  std::int32_t Count() const;
  // 1-based; error 9 outside 1..Count.
  std::shared_ptr<Link> Item(std::int32_t index) const;
  // Links a saved contact item; error 13 for any other item, 91 for none.
  std::shared_ptr<Link> Add(const std::shared_ptr<ol::Item>& contact);
  void Remove(std::int32_t index);

 private:
  std::weak_ptr<Application> m_App;
  std::shared_ptr<mapi::Message> m_Message;
};

}  // namespace ol
