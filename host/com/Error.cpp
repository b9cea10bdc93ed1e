/*
 * Builds the run time's Error exceptions and fills an empty description with the standard text for
 * the number. It also turns whatever exception is in flight into an Error, and keeps the last DLL
 * error code separately for each thread.
 */
#include "host/com/Error.h"

#include <new>

namespace com {

Error::Error(std::int32_t number, std::string source, std::string description, std::string helpFile,
             std::int32_t helpContext)
    : m_Number(number),
      m_Source(std::move(source)),
      m_Description(std::move(description)),
      m_HelpFile(std::move(helpFile)),
      m_HelpContext(helpContext) {}

// Gives the standard description for a number, or the generic application-defined text for any
// number not listed. Some cases use bare numbers because no named constant is used for them here.
std::string StandardDescription(std::int32_t number) {
  switch (number) {
    case 3:
      return "Return without GoSub";
    case errInvalidCall:
      return "Invalid procedure call or argument";
    case errOverflow:
      return "Overflow";
    case errOutOfMemory:
      return "Out of memory";
    case errSubscript:
      return "Subscript out of range";
    case 11:
      return "Division by zero";
    case errTypeMismatch:
      return "Type mismatch";
    case errInternal:
      return "Internal error";
    case 52:
      return "Bad file name or number";
    case errFileNotFound:
      return "File not found";
    case 57:
      return "Device I/O error";
    case errFileExists:
      return "File already exists";
    case errDiskFull:
      return "Disk full";
    case errPermissionDenied:
      return "Permission denied";
    case errPathFileAccess:
      return "Path/File access error";
    case errPathNotFound:
      return "Path not found";
    case errObjectNotSet:
      return "Object variable or With block variable not set";
    case 94:
      return "Invalid use of Null";
    case errResourceNotFound:
      return "Resource with identifier not found";
    case errCantCreateObject:
      return "ActiveX component can't create object";
    case errNoSuchMember:
      return "Object doesn't support this property or method";
    case errAutomation:
      return "Automation error";
    case errWrongArgCount:
      return "Wrong number of arguments or invalid property assignment";
    case errDuplicateKey:
      return "This key is already associated with an element of this collection";
    case errNoEvents:
      return "Object or class does not support the set of events";
    default:
      return "Application-defined or object-defined error";
  }
}

void Raise(std::int32_t number, std::string source, std::string description) {
  // Only an empty description is replaced, so a caller's own text always wins.
  if (description.empty()) description = StandardDescription(number);
  throw Error(number, std::move(source), std::move(description));
}

// Must run inside a catch handler: the bare throw rethrows the exception being handled, and with
// none active the language calls std::terminate.
Error CurrentError() {
  try {
    throw;
  } catch (const Error& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return Error(errOutOfMemory, "", StandardDescription(errOutOfMemory));
  } catch (const std::exception& e) {
    // Keeps the standard exception's what() text after the generic description, so its reason is
    // not lost.
    return Error(errInternal, "", std::string(StandardDescription(errInternal)) + ": " + e.what());
  } catch (...) {
    return Error(errInternal, "", StandardDescription(errInternal));
  }
}

namespace {
// thread_local, so each thread reads back only the code it set itself; a thread that never set one
// reads 0.
thread_local std::int32_t t_LastDllError = 0;
}

std::int32_t LastDllError() {
  return t_LastDllError;
}
void SetLastDllError(std::int32_t code) {
  t_LastDllError = code;
}

}  // namespace com
