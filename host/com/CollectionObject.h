// A collection as another deliverable sees it: Count, Item, Add and Remove
// called by name on the very list the owner holds, so a caller's edits
// change the owner's list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "host/com/Collection.h"
#include "host/com/Object.h"
#include "host/com/Text.h"

namespace com {

template <class T>
class CollectionObject : public Object {
 public:
  explicit CollectionObject(std::shared_ptr<Collection<T>> list) : m_List(std::move(list)) {}

  std::string TypeName() const override { return "Collection"; }

  Variant Invoke(std::string_view name, Args& args) override {
    if (IEquals(name, "Count")) {
      if (!args.empty()) Raise(errWrongArgCount);
      return m_List->Count();
    }
    if (IEquals(name, "Item")) {
      if (args.size() != 1) Raise(errWrongArgCount);
      return Variant(m_List->Item(args[0].AsLong()));
    }
    if (IEquals(name, "Add")) {
      if (args.size() != 1) Raise(errWrongArgCount);
      m_List->Add(Element(args[0]));
      return {};
    }
    if (IEquals(name, "Remove")) {
      if (args.size() != 1) Raise(errWrongArgCount);
      m_List->Remove(args[0].AsLong());
      return {};
    }
    return Object::Invoke(name, args);
  }

  // The elements of any late-bound list (Count and Item by name), as a new
  // list of T; an element that is not a T raises error 13.
  static std::shared_ptr<Collection<T>> CopyOf(const ObjectPtr& list) {
    auto copy = std::make_shared<Collection<T>>();
    const std::int32_t count = CallByName(list, "Count").AsLong();
    for (std::int32_t i = 1; i <= count; ++i) copy->Add(Element(CallByName(list, "Item", {i})));
    return copy;
  }

 private:
  static T Element(const Variant& v) {
    if constexpr (std::is_same_v<T, std::string>) {
      return v.AsString();
    } else {
      return static_cast<T>(v.AsLong());
    }
  }

  std::shared_ptr<Collection<T>> m_List;
};

}  // namespace com
