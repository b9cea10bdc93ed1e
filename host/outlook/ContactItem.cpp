/*
 * Gives a contact its named properties by passing each property's own name to the inherited
 * FieldText and SetField. The getter and setter of a property always use the same name, so
 * renaming one string breaks that property alone.
 */
#include "host/outlook/ContactItem.h"

#include "host/mapi/Message.h"
#include "host/mapi/Tags.h"

namespace ol {

std::string ContactItem::FullName() const {
  return FieldText("FullName");
}
void ContactItem::SetFullName(const std::string& value) {
  SetField("FullName", value);
}
std::string ContactItem::FileAs() const {
  return FieldText("FileAs");
}
void ContactItem::SetFileAs(const std::string& value) {
  SetField("FileAs", value);
}
// The three addresses are three separate fields, Email1Address to Email3Address, and none is
// derived from another.
std::string ContactItem::Email1Address() const {
  return FieldText("Email1Address");
}
void ContactItem::SetEmail1Address(const std::string& value) {
  SetField("Email1Address", value);
}
std::string ContactItem::Email2Address() const {
  return FieldText("Email2Address");
}
void ContactItem::SetEmail2Address(const std::string& value) {
  SetField("Email2Address", value);
}
std::string ContactItem::Email3Address() const {
  return FieldText("Email3Address");
}
void ContactItem::SetEmail3Address(const std::string& value) {
  SetField("Email3Address", value);
}
std::string ContactItem::CompanyName() const {
  return FieldText("CompanyName");
}
void ContactItem::SetCompanyName(const std::string& value) {
  SetField("CompanyName", value);
}
// The business address is one text field and is not split into parts here.
std::string ContactItem::BusinessAddress() const {
  return FieldText("BusinessAddress");
}
void ContactItem::SetBusinessAddress(const std::string& value) {
  SetField("BusinessAddress", value);
}

}  // namespace ol
