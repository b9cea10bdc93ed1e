// A note. Notes raise no events: a note's inspector is watched through its window.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class NoteItem : public Item {
 public:
  NoteItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "NoteItem"; }
  bool HasEvents() const override { return false; }
};

}  // namespace ol
