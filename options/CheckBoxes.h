// A check box's value as the dialogs read and set it: on is ticked, and only
// a ticked box counts as on (a greyed one does not).
#pragma once

#include <cstdint>

#include "host/forms/CheckBox.h"

namespace options {

// The value that shows `on`.
inline std::int16_t Tick(bool on) {
  return on ? forms::vbChecked : forms::vbUnchecked;
}

// Whether the box is ticked.
inline bool Ticked(const forms::CheckBox& box) {
  return box.Value() == forms::vbChecked;
}

}  // namespace options
