// A journal entry; its Type names the kind of entry ("Phone Call", "Letter"...).
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Date.h"
#include "host/outlook/Item.h"

namespace ol {

class JournalItem : public Item {
 public:
  JournalItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "JournalItem"; }

  std::string Type() const;
  void SetType(const std::string& value);
};

}  // namespace ol
