// The run time's numbered errors: every failure that crosses a procedure
// boundary in the system is one of these.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace com {

// Run-time error numbers used across the system and the stand-ins.
enum ErrNumber : std::int32_t {
  errInvalidCall = 5,  // Invalid procedure call or argument
  errOverflow = 6,
  errOutOfMemory = 7,
  errSubscript = 9,  // Subscript out of range
  errTypeMismatch = 13,
  errInternal = 51,
  errFileNotFound = 53,
  errFileExists = 58,
  errDiskFull = 61,
  errPermissionDenied = 70,
  errPathFileAccess = 75,
  errPathNotFound = 76,
  errObjectNotSet = 91,  // Object variable or With block variable not set
  errResourceNotFound = 326,
  errCantCreateObject = 429,
  errAutomation = 440,
  errNoSuchMember = 438,  // Object doesn't support this property or method
  errWrongArgCount = 450,
  errDuplicateKey = 457,
  errNoEvents = 459,  // Object or class does not support the set of events
};

class Error : public std::exception {
 public:
  Error(std::int32_t number, std::string source, std::string description, std::string helpFile = {},
        std::int32_t helpContext = 0);

  std::int32_t Number() const { return m_Number; }
  const std::string& Source() const { return m_Source; }
  const std::string& Description() const { return m_Description; }
  const std::string& HelpFile() const { return m_HelpFile; }
  std::int32_t HelpContext() const { return m_HelpContext; }

  const char* what() const noexcept override { return m_Description.c_str(); }

 private:
  std::int32_t m_Number;
  std::string m_Source;
  std::string m_Description;
  std::string m_HelpFile;
  std::int32_t m_HelpContext;
};

// The run time's own text for an error number ("Invalid procedure call or
// argument" for 5); "Application-defined or object-defined error" otherwise.
std::string StandardDescription(std::int32_t number);

// Raises a numbered error; an empty description takes the standard text.
[[noreturn]] void Raise(std::int32_t number, std::string source = {}, std::string description = {});

// A reference that a call goes through: error 91 when it is not set, as the
// run time raises for a call through an empty object variable.
template <class T>
std::shared_ptr<T> Required(std::shared_ptr<T> p) {
  if (!p) Raise(errObjectNotSet);
  return p;
}

// The error in flight inside a catch block, as a numbered error. Foreign C++
// exceptions become a numbered error here (out of memory 7, anything else 51
// with the exception's text), so that none crosses into the host.
Error CurrentError();

// The system error code current when an error was recorded (LastDllError).
std::int32_t LastDllError();
void SetLastDllError(std::int32_t code);

}  // namespace com
