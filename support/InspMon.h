// Watches one inspector window and raises InspectorClosed exactly once when
// it goes away: when the inspector closes, when its item closes, or, for an
// item that raises no events (a note), when the window is hidden. No single
// signal of the mail client covers every kind of item, so the monitor
// listens to all of them.
#pragma once

#include <cstdint>
#include <memory>

#include "host/com/Event.h"
#include "host/subclass/ISubclass.h"

namespace ol {
class Inspector;
class Item;
}  // namespace ol

class InspMon : public subclass::ISubclass, public std::enable_shared_from_this<InspMon> {
 public:
  static std::shared_ptr<InspMon> Create() { return std::shared_ptr<InspMon>(new InspMon()); }

  std::shared_ptr<ol::Inspector> Inspector() const { return m_MyInspector; }
  // Stops watching the previous inspector and starts watching Insp; an
  // inspector without a current item is not watched. Errors reach the caller.
  void SetInspector(const std::shared_ptr<ol::Inspector>& Insp);

  com::Event<> InspectorClosed;

  // The subclassing library's calls.
  std::int32_t MsgResponse() override;
  void SetMsgResponse(std::int32_t) override {}
  std::int32_t WindowProc(std::int32_t hWnd, std::int32_t iMsg, std::int32_t wParam,
                          std::int32_t lParam) override;

 private:
  InspMon() = default;
  void Hook();
  void Unhook();
  void Fire();

  std::shared_ptr<ol::Inspector> m_MyInspector;
  com::Subscription m_InspectorClose;
  // What was hooked, kept so that unhooking undoes exactly that, whatever the
  // inspector shows by then. One field serves the fifteen item classes with
  // a Close event (AppointmentItem to TaskRequestUpdateItem, in HasCloseEvent).
  std::shared_ptr<ol::Item> m_Item;
  com::Subscription m_ItemClose;
  std::int32_t m_hWnd = 0;
  bool m_Fired = false;
};
