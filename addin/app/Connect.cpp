#include "addin/app/Connect.h"

#include "addin/app/ParleyholdApp.h"
#include "host/com/Error.h"
#include "host/outlook/Application.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "support/InspMon.h"
#include "support/modErrorHandling.h"

namespace {

constexpr char kModule[] = "Connect";

void Diagnostic(const std::string& text) {
  modErrorHandling::LogMessage(text, false);
}

// Another open window of the collection than the tracked one: item 1, or
// item 2 when item 1 is the tracked one; none when there is no other.
template <class Windows, class Window>
std::shared_ptr<Window> OtherWindow(const Windows& windows, const std::shared_ptr<Window>& tracked) {
  const auto count = windows.Count();
  if (count < 1 || (count == 1 && windows.Item(1) == tracked)) return nullptr;
  auto first = windows.Item(1);
  return first == tracked ? windows.Item(2) : first;
}

}  // namespace

Connect::Connect() : m_pTrackedInspectorMon(InspMon::Create()) {
  m_InspectorClosedSink =
      m_pTrackedInspectorMon->InspectorClosed.Subscribe([this] { pTrackedInspectorMon_InspectorClosed(); });
}

Connect::~Connect() = default;

// ---------------------------------------------------------------------------
// The contract

void Connect::OnConnection(const com::ObjectPtr& Application, std::int32_t ConnectMode,
                           const com::ObjectPtr& AddInInst, com::Args&) {
  auto self = shared_from_this();
  bool failed = true;
  Logs(kModule, "IDTExtensibility2_OnConnection", [&] {
    Diagnostic("Gaining reference to Outlook application");
    if (!Application) com::Raise(com::errObjectNotSet);
    m_OLApp = std::dynamic_pointer_cast<ol::Application>(Application);
    if (!m_OLApp) com::Raise(com::errTypeMismatch);
    modErrorHandling::SetFileVersions(m_OLApp->Version(), m_OLApp->ProductCode(), "", "", "", "", "");
    m_ProgID = com::CallByName(AddInInst, "ProgID").AsString();
    switch (ConnectMode) {
      case ol::cmAfterStartup:
        Startup();
        break;
      case ol::cmStartup:
        m_HostStartup = true;
        break;
      default:
        modErrorHandling::LogWarning("Unknown COM connect mode: " + std::to_string(ConnectMode));
        // Without the application a later OnStartupComplete starts nothing.
        m_OLApp.reset();
    }
    failed = false;
  });
  if (failed) m_OLApp.reset();
}

void Connect::OnStartupComplete(com::Args&) {
  auto self = shared_from_this();
  IgnoreErrors([&] { Diagnostic("IDTExtensibility2_OnStartupComplete fired"); });
  IgnoreErrors([&] {
    if (m_OLApp) Startup();
  });
}

void Connect::OnDisconnection(std::int32_t RemoveMode, com::Args&) {
  auto self = shared_from_this();
  // The client closing lets the add-in go too, but its last window closed
  // first, and that shut the add-in down.
  if (RemoveMode == ol::dmUserClosed) IgnoreErrors([&] { Shutdown(false); });
}

// ---------------------------------------------------------------------------
// Start and end

void Connect::Startup() {
  auto self = shared_from_this();
  bool started = false;
  Logs(kModule, "Startup", [&] {
    Diagnostic("Startup() called");
    if (m_OLApp->Explorers()->Count() >= 1) {
      SetTrackedExplorer(m_OLApp->Explorers()->Item(1));
    } else if (m_OLApp->Inspectors()->Count() >= 1) {
      SetTrackedInspector(m_OLApp->Inspectors()->Item(1));
    } else {
      modErrorHandling::LogWarning("Outlook opened with no windows");
      return;
    }
    Diagnostic("Creating the addin");
    auto addin = std::make_shared<ParleyholdApp>();
    m_AddinApp = addin;
    Diagnostic("Initializing the addin");
    m_Initializing = true;
    // Its own references: a shut-down while it starts lets go of ours.
    addin->Initialize(std::shared_ptr<ol::Application>(m_OLApp), m_ProgID, m_HostStartup);
    m_Initializing = false;
    m_Started = true;
    started = true;
  });
  m_Initializing = false;
  if (!started) {
    // The add-in stays idle: it lets go of the client and of the window it
    // tracked; the application object, if one was made, is kept, never started.
    IgnoreErrors([&] { m_OLApp.reset(); });
    IgnoreErrors([&] { TrackNoWindow(); });
    return;
  }
  // The last window closed while Initialize let the client's events run:
  // the add-in quits now that it has started, or it would never be stopped.
  if (m_PendingQuit) QuitAddin(*std::exchange(m_PendingQuit, std::nullopt));
}

void Connect::Shutdown(bool OutlookClosing) {
  auto self = shared_from_this();
  IgnoreErrors([&] { Diagnostic("Shutting down"); });
  IgnoreErrors([&] { TrackNoWindow(); });
  IgnoreErrors([&] { m_OLApp.reset(); });
  if (m_Started)
    QuitAddin(OutlookClosing);
  else if (m_Initializing)
    m_PendingQuit = OutlookClosing;
}

void Connect::QuitAddin(bool OutlookClosing) {
  auto app = std::move(m_AddinApp);
  // Its error stays with it: the application object is let go either way.
  IgnoreErrors([&] {
    if (app) app->Quit(OutlookClosing);
  });
}

// ---------------------------------------------------------------------------
// The window in view

void Connect::SetTrackedExplorer(const std::shared_ptr<ol::Explorer>& explorer) {
  m_ExplorerCloseSink.Reset();
  m_pTrackedExplorer = explorer;
  if (!explorer) return;
  m_pTrackedInspectorMon->SetInspector(nullptr);
  m_ExplorerCloseSink = explorer->CloseEvent.Subscribe([this] { pTrackedExplorer_Close(); });
}

std::shared_ptr<ol::Inspector> Connect::TrackedInspector() const {
  return m_pTrackedInspectorMon->Inspector();
}

void Connect::SetTrackedInspector(const std::shared_ptr<ol::Inspector>& inspector) {
  if (inspector) SetTrackedExplorer(nullptr);
  m_pTrackedInspectorMon->SetInspector(inspector);
}

void Connect::TrackNoWindow() {
  SetTrackedExplorer(nullptr);
  SetTrackedInspector(nullptr);
}

std::shared_ptr<ol::Explorer> Connect::OtherExplorerOpen() {
  return OtherWindow(*m_OLApp->Explorers(), TrackedExplorer());
}

std::shared_ptr<ol::Inspector> Connect::OtherInspectorOpen() {
  return OtherWindow(*m_OLApp->Inspectors(), TrackedInspector());
}

void Connect::pTrackedExplorer_Close() {
  auto self = shared_from_this();
  Logs(kModule, "pTrackedExplorer_Close", [&] {
    if (!m_OLApp) com::Raise(com::errObjectNotSet);
    if (auto other = OtherExplorerOpen()) {
      SetTrackedExplorer(other);
      return;
    }
    SetTrackedExplorer(nullptr);
    if (m_OLApp->Inspectors()->Count() < 1)
      Shutdown(true);
    else
      SetTrackedInspector(m_OLApp->Inspectors()->Item(1));
  });
}

void Connect::pTrackedInspectorMon_InspectorClosed() {
  auto self = shared_from_this();
  Logs(kModule, "pTrackedInspectorMon_InspectorClosed", [&] {
    if (!m_OLApp) com::Raise(com::errObjectNotSet);
    if (auto other = OtherInspectorOpen()) {
      SetTrackedInspector(other);
      return;
    }
    // Unlike after an explorer, an explorer takes over only when the client
    // also reports an active one.
    SetTrackedInspector(nullptr);
    if (m_OLApp->Explorers()->Count() > 0 && m_OLApp->ActiveExplorer())
      SetTrackedExplorer(m_OLApp->Explorers()->Item(1));
    else
      Shutdown(true);
  });
}
