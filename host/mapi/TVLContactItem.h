// The library's safe contact item: the contact's three e-mail addresses and
// named-property identifiers in the item's store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/mapi/PropName.h"
#include "host/mapi/TVLSafeItem.h"

namespace mapi {

class TVLContactItem : public TVLSafeItem {
 public:
  TVLContactItem() : TVLSafeItem("TVLContactItem") {}

  // Each a read of one property: counted, open to fault injection
  // (Op::GetProp, with the field's name), refused on a deleted item.
  std::string Email1Address() const;
  std::string Email2Address() const;
  std::string Email3Address() const;
  std::string FullName() const;
  // The tag (type bits 0) of the named property in the item's store, created
  // when missing. Counted and open to fault injection (Op::NamedId).
  std::int32_t GetIDsFromNames(const std::string& guid, const PropName& name);

  // The addresses and the full name by name as well: callers that take a
  // client contact or this object alike read them late-bound.
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  std::string Address(const char* Field) const;
};

}  // namespace mapi
