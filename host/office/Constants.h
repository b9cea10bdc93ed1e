// Numbers of the command-bar model.
#pragma once

#include <cstdint>

namespace office {

// The kinds of control (MsoControlType).
enum MsoControlType : std::int32_t {
  ControlButton = 1,
  ControlEdit = 2,
  ControlDropdown = 3,
  ControlComboBox = 4,
  ControlPopup = 10,
};

// Whether the host has controls of the type.
constexpr bool IsControlType(std::int32_t type) {
  return type == ControlButton || type == ControlEdit || type == ControlDropdown || type == ControlComboBox ||
         type == ControlPopup;
}

// Where a bar sits.
enum BarPosition : std::int32_t {
  BarLeft = 0,
  BarTop = 1,
  BarRight = 2,
  BarBottom = 3,
  BarFloating = 4,
  BarPopup = 5,
  BarMenuBar = 6,
};

// Protection flags of a bar; only the first is enforced here (no control is
// added to or deleted from a bar that has it).
enum BarProtection : std::int32_t {
  BarNoProtection = 0,
  BarNoCustomize = 1,
  BarNoResize = 2,
  BarNoMove = 4,
  BarNoChangeVisible = 8,
};

// The identifier of a control that is not one of the host's own.
inline constexpr std::int32_t kCustomControlId = 1;

// Each kind of window keeps its own layout of bars.
enum class WindowKind { Explorer, Inspector };

enum ErrNumber : std::int32_t {
  // What the host answers when it refuses a method ("Method ... failed").
  errMethodFailed = static_cast<std::int32_t>(0x80004005u),
};

}  // namespace office
