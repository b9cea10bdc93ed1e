/*
 * Builds the host's own bar layout once, from three helpers that return states with BuiltIn set;
 * Menu is built on Command, and Bar wraps a list of controls.
 */
#include "host/office/BuiltInBars.h"

namespace office::BuiltInBars {

namespace {

// Only the id, caption and BuiltIn flag are set; every other field keeps ControlState's default.
ControlState Command(std::int32_t id, const char* caption) {
  ControlState c;
  c.Id = id;
  c.BuiltIn = true;
  c.Caption = caption;
  return c;
}

// A Command turned into a popup whose items become its child controls.
ControlState Menu(std::int32_t id, const char* caption, std::vector<ControlState> items) {
  ControlState c = Command(id, caption);
  c.Type = ControlPopup;
  c.Controls = std::move(items);
  return c;
}

BarState Bar(const char* name, std::int32_t position, bool visible, std::vector<ControlState> controls) {
  BarState b;
  b.Name = name;
  b.BuiltIn = true;
  b.Position = position;
  b.Visible = visible;
  b.Controls = std::move(controls);
  return b;
}

}  // namespace

const Layout& All() {
  // A function-local static, built on the first call; every caller gets the same object. Print, id
  // 41002, appears on all three bars.
  static const Layout bars = {
      Bar(kMenuBar, BarMenuBar, true,
          {Menu(31001, "File", {Command(41001, "Close"), Command(41002, "Print")}),
           Menu(31003, "Actions",
                {Command(1978, "Message to Contact"), Command(5418, "Link a File"),
                 Command(5433, "Appointment with Contact")})}),
      Bar("Standard", BarTop, true, {Command(41003, "New"), Command(41002, "Print")}),
      Bar(kContextMenu, BarPopup, false, {Command(41004, "Open"), Command(41002, "Print")}),
  };
  return bars;
}

}  // namespace office::BuiltInBars
