/*
 * A field keeps one column's definition and, once attached to a record set, its current value.
 * Reading asks the owning set whether a row can be read. Writing and AppendChunk ask whether the
 * set is editing, store the converted value and mark the field changed. Convert brings a Variant
 * to the field's type and raises 3421 when it cannot, or 3163 when text has more characters than
 * the field's size.
 */
#include "host/dao/Field.h"

#include <cmath>
#include <limits>

#include "host/com/Error.h"
#include "host/dao/Connection.h"
#include "host/dao/Recordset.h"

namespace dao {

namespace {
const char kSource[] = "DAO.Field";

[[noreturn]] void ConversionError() {
  RaiseDao(daoErrConversion, kSource, "Data type conversion error.");
}

// A whole number in text: blanks around it, an optional sign, digits, and
// nothing else.
std::int32_t StrictLong(const std::string& text) {
  std::size_t i = 0, end = text.size();
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Empty text, blank text or a bare sign has no digits and is refused.
  if (i == end) ConversionError();
  std::int64_t v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') ConversionError();
    v = v * 10 + (text[i] - '0');
    // The limit is max + 1 (2147483648), the size of the minimum. "-2147483648" therefore passes
    // the loop and the check below, while "2147483648" fails below. The limit also stops long
    // digit strings from overflowing.
    if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) ConversionError();
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    ConversionError();
  return static_cast<std::int32_t>(v);
}

bool ParseIsoDate(const std::string& s, com::Date& out) {
  int y, mo, d, h = 0, mi = 0, se = 0;
  char tail = 0;
  const int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail);
  // Only 3 fields (a date) or 6 (a date and time) are accepted. A partial time gives 4 or 5, and
  // any character after the seconds gives 7, so all of these are refused.
  if (n != 3 && n != 6) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59 || h < 0 || mi < 0 || se < 0)
    return false;
  out = com::Date::FromParts(y, mo, d, h, mi, se);
  return true;
}
}  // namespace

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", which is two bytes,
// counts as 1.
std::size_t CharacterCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The given size is kept only for text. Size() reports fixed sizes for the other types and 0 for
// memo.
Field::Field(std::string Name, DataTypeEnum Type, std::int32_t Size)
    : m_Name(std::move(Name)), m_Type(Type), m_Size(Type == dbText ? Size : 0) {}

std::int32_t Field::Size() const {
  switch (m_Type) {
    case dbText:
      return m_Size;
    case dbLong:
      return 4;
    case dbDate:
      return 8;
    case dbBoolean:
      return 1;
    default:
      return 0;
  }
}

com::Variant Field::Value() const {
  // A field not attached to a record set has no row, so reading it raises 3219.
  if (!m_Owner) RaiseDao(daoErrInvalidOperation, kSource, "Invalid operation.");
  m_Owner->CheckReadable();
  return m_Value;
}

void Field::SetValue(const com::Variant& value) {
  if (!m_Owner) RaiseDao(daoErrInvalidOperation, kSource, "Invalid operation.");
  m_Owner->CheckEditing();
  m_Value = Convert(value);
  m_Changed = true;
}

void Field::AppendChunk(std::string_view piece) {
  if (!m_Owner) RaiseDao(daoErrInvalidOperation, kSource, "Invalid operation.");
  m_Owner->CheckEditing();
  if (m_Type != dbMemo) RaiseDao(daoErrInvalidOperation, kSource, "Invalid operation.");
  // Chunks add to the current text, and an empty value starts from an empty string.
  std::string s = m_Value.IsEmpty() ? std::string() : m_Value.AsString();
  s.append(piece);
  m_Value = com::Variant(std::move(s));
  m_Changed = true;
}

com::Variant Field::Convert(const com::Variant& value) const {
  // An empty value stays empty whatever the field's type.
  if (value.IsEmpty()) return {};
  if (value.IsObject()) ConversionError();
  switch (m_Type) {
    case dbLong: {
      const auto& v = value.value();
      // Text goes through StrictLong rather than AsLong, so "1.5" and "12abc" are refused.
      if (auto s = std::get_if<std::string>(&v)) return com::Variant(StrictLong(*s));
      if (std::holds_alternative<com::Date>(v)) ConversionError();
      try {
        return com::Variant(value.AsLong());
      } catch (const com::Error&) {
        ConversionError();
      }
    }
    case dbBoolean:
      try {
        return com::Variant(value.AsBool());
      } catch (const com::Error&) {
        ConversionError();
      }
    case dbDate: {
      const auto& v = value.value();
      // Text must be an ISO date and booleans are refused. Other numbers become the date's double
      // value.
      if (auto d = std::get_if<com::Date>(&v)) return com::Variant(*d);
      if (auto s = std::get_if<std::string>(&v)) {
        com::Date d;
        if (!ParseIsoDate(*s, d)) ConversionError();
        return com::Variant(d);
      }
      if (std::holds_alternative<bool>(v)) ConversionError();
      return com::Variant(com::Date{value.AsDouble()});
    }
    case dbText: {
      std::string s = value.AsString();
      // Length is counted in characters: "héllo" is 6 bytes but 5 characters, so it fits a field
      // of size 5.
      if (CharacterCount(s) > static_cast<std::size_t>(m_Size))
        RaiseDao(daoErrFieldTooSmall, kSource,
                 "The field is too small to accept the amount of data you attempted to add.");
      return com::Variant(std::move(s));
    }
    case dbMemo:
    default:
      return com::Variant(value.AsString());
  }
}

}  // namespace dao
