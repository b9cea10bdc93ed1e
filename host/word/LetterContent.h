// The parts of a letter that the letter wizard fills in: recipient, address,
// salutation and sender. A document hands out copies; setting one back
// changes the letter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/word/Constants.h"

namespace word {

class LetterContent : public com::Object {
 public:
  std::string TypeName() const override { return "LetterContent"; }

  const std::string& RecipientName() const { return m_RecipientName; }
  void SetRecipientName(std::string value) { m_RecipientName = std::move(value); }
  const std::string& RecipientAddress() const { return m_RecipientAddress; }
  void SetRecipientAddress(std::string value) { m_RecipientAddress = std::move(value); }
  std::int32_t SalutationType() const { return m_SalutationType; }
  void SetSalutationType(std::int32_t value) { m_SalutationType = value; }
  const std::string& SenderName() const { return m_SenderName; }
  void SetSenderName(std::string value) { m_SenderName = std::move(value); }

  // A copy that can be changed on its own.
  std::shared_ptr<LetterContent> Duplicate() const { return std::make_shared<LetterContent>(*this); }

 private:
  std::string m_RecipientName;
  std::string m_RecipientAddress;
  std::int32_t m_SalutationType = wdSalutationInformal;
  std::string m_SenderName;
};

}  // namespace word
