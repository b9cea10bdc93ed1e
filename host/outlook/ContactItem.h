// A contact: names, company, the three e-mail addresses.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Date.h"
#include "host/outlook/Item.h"

namespace ol {

// The Item base with text accessors for full name, filing name, company, business address and
// three e-mail addresses.
class ContactItem : public Item {
 public:
  // Holds the application by weak reference and shares ownership of the message, both passed on to
  // the base.
  ContactItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "ContactItem"; }

  // Each getter and setter pair reads and writes one field of the same name.
  std::string FullName() const;
  void SetFullName(const std::string& value);
  std::string FileAs() const;
  void SetFileAs(const std::string& value);
  std::string Email1Address() const;
  void SetEmail1Address(const std::string& value);
  std::string Email2Address() const;
  void SetEmail2Address(const std::string& value);
  std::string Email3Address() const;
  void SetEmail3Address(const std::string& value);
  std::string CompanyName() const;
  void SetCompanyName(const std::string& value);
  std::string BusinessAddress() const;
  void SetBusinessAddress(const std::string& value);
};

}  // namespace ol
