/*
 * Converts values to what each user-property type holds, and gives the value a new property of a
 * type starts with.
 */
#include "host/mapi/UserProp.h"

#include "host/mapi/Tags.h"

namespace mapi {

com::Variant UserProp::Coerce(std::int32_t type, const com::Variant& value) {
  // Empty input takes the type's initial value, so olYesNo gives false and olDateTime stays empty.
  if (value.IsEmpty()) return Initial(type);
  switch (type) {
    case olText:
    case olKeywords:
      return value.AsString();
    case olYesNo:
      return value.AsBool();
    case olDateTime:
      // A date passes through; any other value becomes a date built from its number form.
      if (auto d = std::get_if<com::Date>(&value.value())) return *d;
      return com::Date{value.AsDouble()};
    case olInteger:
      return value.AsLong();
    case olNumber:
    case olPercent:
    case olCurrency:
    case olDuration:
      return value.AsDouble();
    default:
      return value;
  }
}

com::Variant UserProp::Initial(std::int32_t type) {
  switch (type) {
    case olText:
    case olKeywords:
      return std::string();
    case olYesNo:
      return false;
    case olInteger:
      return std::int32_t{0};
    case olNumber:
    case olPercent:
    case olCurrency:
    case olDuration:
      return 0.0;
    default:
      return {};
  }
}

}  // namespace mapi
