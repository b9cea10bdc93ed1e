#include "support/InspMon.h"

#include <array>
#include <string>

#include "host/com/Error.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Item.h"
#include "host/subclass/TVLSubclasser.h"
#include "support/modErrorHandling.h"
#include "support/modUtils.h"

namespace {

constexpr std::int32_t WM_SHOWWINDOW = 24;

// The item classes that raise a Close event, in the order they are tested.
bool HasCloseEvent(const ol::Item& item) {
  static const std::array<const char*, 15> kClasses = {"AppointmentItem",
                                                       "ContactItem",
                                                       "DistListItem",
                                                       "DocumentItem",
                                                       "JournalItem",
                                                       "MailItem",
                                                       "MeetingItem",
                                                       "PostItem",
                                                       "RemoteItem",
                                                       "ReportItem",
                                                       "TaskItem",
                                                       "TaskRequestAcceptItem",
                                                       "TaskRequestDeclineItem",
                                                       "TaskRequestItem",
                                                       "TaskRequestUpdateItem"};
  const std::string cls = item.TypeName();
  for (const char* c : kClasses)
    if (cls == c) return true;
  return false;
}

// One subclassing object for every monitor of this library, made when first
// needed and kept while the library is loaded.
std::shared_ptr<subclass::TVLSubclasser>& Subclasser() {
  static std::shared_ptr<subclass::TVLSubclasser> s;
  return s;
}

}  // namespace

void InspMon::SetInspector(const std::shared_ptr<ol::Inspector>& Insp) {
  Unhook();
  m_Fired = false;
  if (Insp && Insp->CurrentItem()) {
    m_MyInspector = Insp;
    m_InspectorClose = Insp->CloseEvent.Subscribe([this] { Fire(); });
    Hook();
  }
}

void InspMon::Hook() {
  if (!m_MyInspector) return;
  auto item = m_MyInspector->CurrentItem();
  if (!item) return;
  if (HasCloseEvent(*item)) {
    m_Item = item;
    m_ItemClose = item->CloseEvent.Subscribe([this](bool*) { Fire(); });
    return;
  }
  // An item without events is watched through the inspector's window.
  if (modUtils::InIDE()) return;
  std::int32_t hWnd = 0;
  // A window that cannot be reached has no handle for us: the refusal below
  // reports it as one without.
  IgnoreErrors("InspMon.Hook", [&] { hWnd = m_MyInspector->GetWindow(); });
  if (hWnd == 0) com::Raise(com::errInvalidCall, "InspMon", "Unable to get hWnd for Note window");
  m_hWnd = hWnd;
  if (!Subclasser()) Subclasser() = std::make_shared<subclass::TVLSubclasser>();
  Subclasser()->HookMessage(shared_from_this(), m_hWnd, WM_SHOWWINDOW, true);
}

void InspMon::Unhook() {
  if (!m_MyInspector) return;
  m_ItemClose.Reset();
  m_Item.reset();
  if (m_hWnd != 0) {
    const std::int32_t hWnd = m_hWnd;
    m_hWnd = 0;
    if (Subclasser()) Subclasser()->UnhookMessage(shared_from_this(), hWnd, WM_SHOWWINDOW);
  }
  m_InspectorClose.Reset();
  m_MyInspector.reset();
}

std::int32_t InspMon::WindowProc(std::int32_t, std::int32_t iMsg, std::int32_t wParam, std::int32_t) {
  IgnoreErrors([&] {
    if (iMsg == WM_SHOWWINDOW && wParam == 0) Fire();
  });
  return 0;
}

std::int32_t InspMon::MsgResponse() {
  std::int32_t response = 0;
  IgnoreErrors([&] {
    if (Subclasser() && Subclasser()->ActiveMessage() == WM_SHOWWINDOW) response = 2;
  });
  return response;
}

void InspMon::Fire() {
  if (m_Fired) return;
  m_Fired = true;
  auto self = shared_from_this();  // a handler may drop the last reference
  IgnoreErrors([&] { InspectorClosed.Raise(); });
  // A handler that pointed the monitor at another inspector cleared the flag
  // and keeps its new watch.
  if (m_Fired) IgnoreErrors([&] { Unhook(); });
}
