// The host's saved command-bar layout: the permanent (not temporary) custom
// bars and controls of each kind of window, which a window of that kind gets
// when it opens. Temporary bars and controls never enter it, so they vanish
// with their window.
//
// A window adds to its kind's layout each permanent bar or control that it
// adds or changes, and takes out each one it deletes. A bar is known by its
// name and a control by its type, identifier and tag on its bar or menu, so
// a bar installed in every open window is saved once, and one deleted in any
// window is gone from the windows that open later.
//
// Saved as text, one line per bar or control, nested by two blanks:
//   Command bar layout 1
//   [Explorer]
//   bar name="Filing" builtin=0 position=1 visible=1 protection=0
//     control type=1 id=1 builtin=0 tag="Filing_Note" caption="Note" ...
// A bar or control with builtin=1 is one of the host's own that holds saved
// custom controls; it is matched by name (a bar) or by type and id (a control).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/office/Constants.h"

namespace office {

struct ControlState {
  std::int32_t Type = ControlButton;
  std::int32_t Id = kCustomControlId;
  bool BuiltIn = false;
  std::string Tag;
  std::string Caption;
  std::string OnAction;
  std::string Parameter;
  std::int32_t Priority = 0;
  bool Visible = true;
  bool Enabled = true;
  std::vector<ControlState> Controls;  // a popup's own
  friend bool operator==(const ControlState&, const ControlState&) = default;
};

struct BarState {
  std::string Name;
  bool BuiltIn = false;
  std::int32_t Position = BarTop;
  bool Visible = true;
  std::int32_t Protection = BarNoProtection;
  std::vector<ControlState> Controls;
  friend bool operator==(const BarState&, const BarState&) = default;
};

using Layout = std::vector<BarState>;

class SavedLayout {
 public:
  static SavedLayout& Instance();

  const Layout& Of(WindowKind kind) const { return m_Layouts[Index(kind)]; }
  Layout& Edit(WindowKind kind) { return m_Layouts[Index(kind)]; }
  void Set(WindowKind kind, Layout layout) { m_Layouts[Index(kind)] = std::move(layout); }
  void Reset() { m_Layouts[0].clear(), m_Layouts[1].clear(); }
  bool Empty() const { return m_Layouts[0].empty() && m_Layouts[1].empty(); }

  // Deep enough for any menu, shallow enough that nothing that walks a
  // layout runs out of stack: a control sits at most this many levels below
  // its bar (1: on the bar itself).
  static constexpr std::size_t kMaxDepth = 64;

  std::string Format() const;
  // Replaces both layouts with the text's; false (nothing changed) when the
  // text is not a saved layout, its controls nesting deeper than kMaxDepth
  // included. A control of a type the host has not (IsControlType) is
  // refused as it is read, `why` then naming its line and the control.
  bool Parse(std::string_view text, std::string* why = nullptr);

  // False when the file cannot be read or is not a saved layout (nothing
  // changed), or cannot be written.
  bool LoadFile(const std::string& path);
  bool SaveFile(const std::string& path) const;

 private:
  static std::size_t Index(WindowKind kind) { return kind == WindowKind::Explorer ? 0 : 1; }
  Layout m_Layouts[2];
};

}  // namespace office
