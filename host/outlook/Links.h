// The contact links of an item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/OneBasedList.h"

namespace mapi {
class Message;
}

namespace ol {

class Application;
class Item;
class Link;

class Links : public com::OneBasedList<Link> {
 public:
  Links(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : m_App(std::move(app)), m_Message(std::move(message)) {}
  std::string TypeName() const override { return "Links"; }

  // Links a saved contact item; error 13 for any other item, 91 for none.
  // Adding and removing are counted and open to fault injection.
  std::shared_ptr<Link> Add(const std::shared_ptr<ol::Item>& contact);
  void Remove(std::int32_t index);

 private:
  std::size_t Size() const override;
  std::shared_ptr<Link> At(std::size_t position) const override;

  std::weak_ptr<Application> m_App;
  std::shared_ptr<mapi::Message> m_Message;
};

}  // namespace ol
