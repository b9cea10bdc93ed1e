// What a window of the mail client shows of its command bars: its bars by
// name and its controls by tag, on any bar or menu. A header, for the tests
// that link the client's and the command bars' stand-ins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarButton.h"
#include "host/office/CommandBarControl.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBars.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Inspector.h"

namespace testsupport {

// An explorer's command bars, else an inspector's.
inline std::shared_ptr<office::CommandBars> BarsOf(const com::ObjectPtr& window) {
  if (auto e = std::dynamic_pointer_cast<ol::Explorer>(window)) return e->CommandBars();
  return std::dynamic_pointer_cast<ol::Inspector>(window)->CommandBars();
}
// The bars of that name in the window.
inline int BarCount(const com::ObjectPtr& window, const std::string& name) {
  auto bars = BarsOf(window);
  int n = 0;
  for (int i = 1; i <= bars->Count(); ++i) n += bars->Item(i)->Name() == name ? 1 : 0;
  return n;
}
// Every control with the tag in the window, on any bar or menu.
inline std::vector<std::shared_ptr<office::CommandBarControl>> Instances(const com::ObjectPtr& window,
                                                                         const std::string& tag) {
  std::vector<std::shared_ptr<office::CommandBarControl>> out;
  if (auto found = BarsOf(window)->FindControls(office::ControlCriteria{{}, {}, tag, false}))
    for (int i = 1; i <= found->Count(); ++i) out.push_back(found->Item(i));
  return out;
}
// The one button with the tag in the window; none when there is none or more than one.
inline std::shared_ptr<office::CommandBarButton> Button(const com::ObjectPtr& window,
                                                        const std::string& tag) {
  auto found = Instances(window, tag);
  return found.size() == 1 ? std::dynamic_pointer_cast<office::CommandBarButton>(found.front()) : nullptr;
}

}  // namespace testsupport
