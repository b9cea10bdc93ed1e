// Count and Item of the platform's collections (an item's recipients or
// links, a folder's items, the open windows...): numbered from 1, error 9
// outside 1..Count. A collection says how long its list is now and gives the
// element at a 0-based position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/com/Error.h"
#include "host/com/Object.h"

namespace com {

template <class Element>
class OneBasedList : public Object {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(Size()); }
  std::shared_ptr<Element> Item(std::int32_t index) const { return At(Position(index)); }

 protected:
  // The 0-based position of a 1-based index; error 9 outside 1..Count.
  std::size_t Position(std::int32_t index) const {
    if (index < 1 || index > Count()) Raise(errSubscript);
    return static_cast<std::size_t>(index - 1);
  }

 private:
  virtual std::size_t Size() const = 0;
  virtual std::shared_ptr<Element> At(std::size_t position) const = 0;
};

}  // namespace com
