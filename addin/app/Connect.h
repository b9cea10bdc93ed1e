// The add-in's connection object: what the mail client's add-in loader
// creates by ProgID and drives through the add-in contract. It keeps the
// client's application, decides when the add-in starts (at once, or once the
// client's own start-up is complete), creates and owns the one application
// object, and keeps exactly one of the client's windows in view (an
// explorer, else an inspector) so that it notices when the last one closes;
// then, or when the user unloads the add-in, it tells the application object
// to quit and lets it go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/outlook/IDTExtensibility2.h"

class InspMon;
class ParleyholdApp;
namespace ol {
class Application;
class Explorer;
class Inspector;
}  // namespace ol

class Connect : public com::Object, public ol::IDTExtensibility2 {
 public:
  static constexpr char kProgID[] = "Parleyhold.Connect";

  Connect();
  ~Connect() override;
  Connect(const Connect&) = delete;
  Connect& operator=(const Connect&) = delete;

  std::string TypeName() const override { return "Connect"; }

  // The contract. None raises into the client: each logs or ignores its errors.
  void OnConnection(const com::ObjectPtr& Application, std::int32_t ConnectMode,
                    const com::ObjectPtr& AddInInst, com::Args& custom) override;
  void OnDisconnection(std::int32_t RemoveMode, com::Args& custom) override;
  void OnAddInsUpdate(com::Args&) override {}
  void OnStartupComplete(com::Args& custom) override;
  void OnBeginShutdown(com::Args&) override {}

 private:
  void Startup();
  void Shutdown(bool OutlookClosing);
  void QuitAddin(bool OutlookClosing);
  // The other open window that is to be tracked next; none when there is none.
  std::shared_ptr<ol::Explorer> OtherExplorerOpen();
  std::shared_ptr<ol::Inspector> OtherInspectorOpen();
  void pTrackedExplorer_Close();
  void pTrackedInspectorMon_InspectorClosed();

  // Setting one window to watch leaves the other kind unwatched.
  std::shared_ptr<ol::Explorer> TrackedExplorer() const { return m_pTrackedExplorer; }
  void SetTrackedExplorer(const std::shared_ptr<ol::Explorer>& explorer);
  std::shared_ptr<ol::Inspector> TrackedInspector() const;
  void SetTrackedInspector(const std::shared_ptr<ol::Inspector>& inspector);
  void TrackNoWindow();

  std::shared_ptr<ol::Application> m_OLApp;
  std::shared_ptr<ParleyholdApp> m_AddinApp;
  bool m_Started = false;
  std::string m_ProgID;
  bool m_HostStartup = false;
  std::shared_ptr<ol::Explorer> m_pTrackedExplorer;
  com::Subscription m_ExplorerCloseSink;
  std::shared_ptr<InspMon> m_pTrackedInspectorMon;
  com::Subscription m_InspectorClosedSink;
  // The application object is inside Initialize, which lets the client's
  // events run; a shut-down asked for meanwhile waits here (OutlookClosing).
  bool m_Initializing = false;
  std::optional<bool> m_PendingQuit;
};
