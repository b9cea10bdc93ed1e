// One watched folder. Its new items of a logged type become logging jobs (at
// once, or through a delayed scan), its changed items change jobs; and it is
// the job that scans the folder, newest item first, one item per step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/jobs/IJob.h"
#include "addin/jobs/IMonitoringHost.h"
#include "host/com/Date.h"
#include "host/com/Event.h"

class FolderSetting;
class Monitoring;
namespace ol {
class Item;
class Items;
class MAPIFolder;
}  // namespace ol

class MonitoredFolder : public IJob {
 public:
  std::string TypeName() const override { return "MonitoredFolder"; }

  // A scan has been started and has not ended yet.
  bool Scanning() const { return m_Scanning; }
  void SetScanning(bool value) { m_Scanning = value; }
  const std::shared_ptr<ol::MAPIFolder>& MyMAPIFolder() const { return m_MyMAPIFolder; }
  void SetMyMAPIFolder(std::shared_ptr<ol::MAPIFolder> value) { m_MyMAPIFolder = std::move(value); }
  // How the folder's items go to logging jobs: as received, as sent, or both.
  bool AmIncomingFold() const { return m_AmIncomingFold; }
  void SetAmIncomingFold(bool value) { m_AmIncomingFold = value; }
  bool AmOutgoingFold() const { return m_AmOutgoingFold; }
  void SetAmOutgoingFold(bool value) { m_AmOutgoingFold = value; }

  // Opens the folder, enters this monitor in myParent's list and hooks the
  // folder's items. A setting marked DontMonitor does nothing and gives true.
  // False after a failure, which is logged; the monitor is then killed.
  bool Initialize(std::shared_ptr<IMonitoringHost> AddinApp, const std::shared_ptr<Monitoring>& myParent,
                  const std::shared_ptr<FolderSetting>& Setting);
  // After an Initialize that failed: the folder has gone for good (deleted,
  // or no longer found), rather than failed for a moment.
  bool FolderGone() const { return m_FolderGone; }
  // Leaves the list, ends a running scan without a rescan and lets
  // everything go. Never raises.
  void Kill();
  // Starts a scan and queues it, unless one runs. Never raises: a failure is
  // logged and ends the scan. With NotBefore, the scan stops at the first
  // item created before that time.
  void Scan(bool StopWhenFound = false, std::optional<com::Date> NotBefore = std::nullopt);

  // Where a scan stands: its kind, and the items it is done with, newest
  // first down to Position (none before its first). Enough for another
  // monitor of the same folder to carry the scan on.
  struct ScanPlace {
    bool StopWhenFound = false;
    std::optional<com::Date> NotBefore;
    std::optional<com::Date> Position;
    // The entry identifiers of the items done with that were created at
    // Position: items of one creation time come in no set order.
    std::vector<std::string> DoneAtPosition;
    std::optional<com::Date> FirstLoggedDate;
  };
  // Where the running scan stands. An item it is still handing over is not
  // done with: a monitor killed meanwhile never hands it over.
  ScanPlace Place() const;
  // Starts a scan that carries on from Place, as Scan starts one: it reads
  // only the items below those done with.
  void ScanFrom(const ScanPlace& Place);
  // The last scan ended where it was to end (the folder's last item, or the
  // item a quick scan or NotBefore stops at), not by an error, an abort or
  // a kill.
  bool ScanFinished() const { return m_ScanFinished; }
  // This monitor's key in its owner's list; empty once killed.
  const std::string& key() const { return m_key; }

  // One scan step: the next item goes to a logging job.
  void Activate() override;
  // Ends the scan and reports the end to the owner. Never raises.
  void Abort() override;
  std::string JobDescription() override { return m_ScanDescription; }

 private:
  void Items_ItemAdd(const std::shared_ptr<ol::Item>& Item);
  void Items_ItemChange(const std::shared_ptr<ol::Item>& Item);
  // The scan's step for one item: false when a quick scan stops at it. Never
  // raises: an item that fails is passed over and kept for the next start.
  bool ScanItem(const std::shared_ptr<ol::Item>& Item);
  // The item goes to a logging job, or, while the shared settings are not
  // known, on the list of items to take up later. Errors reach the caller.
  void HandOver(const std::shared_ptr<ol::Item>& Item);
  // Puts the item on the list the next start takes up (and the settings,
  // once they are known), once; logs whether it could. Never raises.
  void KeepForNextStart(const ol::Item& Item);
  // The scan's next item after the bumps an arrival ahead of it asked for;
  // none at the end.
  std::shared_ptr<ol::Item> NextItem();
  // Whether this scan has read the item already.
  bool ReadAlready(const ol::Item& Item) const;
  // The item is the one the scan read last.
  void NoteRead(const ol::Item& Item);
  // Whether a quick scan stops at this item.
  bool QuickScanStops(const std::shared_ptr<ol::Item>& Item);
  // The scan ends where it was to end.
  void Finish();
  std::string FolderName() const;

  bool m_Scanning = false;
  std::shared_ptr<ol::MAPIFolder> m_MyMAPIFolder;
  bool m_AmIncomingFold = false;
  bool m_AmOutgoingFold = false;
  std::shared_ptr<IMonitoringHost> m_Addin;
  com::Subscription m_AddinKillSink;
  // The owner holds its monitors; a monitor only points back.
  std::weak_ptr<Monitoring> m_myParent;
  std::string m_key;
  std::shared_ptr<ol::Items> m_Items;
  std::vector<com::Subscription> m_ItemsSinks;
  std::shared_ptr<FolderSetting> m_Settings;
  std::string m_ScanDescription;
  bool m_IgnoreChanges = false;
  std::string m_TaskKey;
  bool m_StopWhenFound = false;
  std::optional<com::Date> m_NotBefore;
  std::int32_t m_ItemsProcessed = 0;
  com::Date m_ScanPosition;
  // The entry identifiers of the items read that were created at ScanPosition.
  std::vector<std::string> m_ReadAtScanPosition;
  com::Date m_FirstLoggedDate;
  std::int32_t m_BumpCount = 0;
  bool m_FolderGone = false;
  // The items the running scan is done with (Place without the scan's kind).
  ScanPlace m_Done;
  bool m_ScanFinished = false;
};
