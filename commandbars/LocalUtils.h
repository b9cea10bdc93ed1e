// Helpers of the command-bar manager's registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/com/Collection.h"
#include "host/com/Error.h"

namespace LocalUtils {

// Whether the collection holds an item under the key (without regard to case).
template <class T>
bool KeyExists(const com::Collection<T>& Col, std::string_view Key) {
  return Col.Exists(Key);
}

// The registry key of a bar's name or a control's tag: one name may be
// declared once for explorers (0) and once for inspectors (any other class).
inline std::string SpecKey(const std::string& NameOrTag, std::int32_t WindowClass) {
  return NameOrTag + (WindowClass == 0 ? "_EXPLORER" : "_INSPECTOR");
}

// Steps that must each run whatever the one before raised (every window,
// every declaration, the end of every change): the first error is kept, and
// Raise raises it once they all have run.
class FirstError {
 public:
  template <class F>
  void Run(F&& step) {
    try {
      step();
    } catch (...) {
      if (!m_Error) m_Error = com::CurrentError();
    }
  }
  void Raise() const {
    if (m_Error) throw *m_Error;
  }

 private:
  std::optional<com::Error> m_Error;
};

}  // namespace LocalUtils
