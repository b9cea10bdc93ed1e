// What contact tracking and item logging use of the application object that
// owns them. The application object implements this; tracking knows it by
// nothing else. Members that the job engine's and the utilities' views of
// the application object share are declared alike, so that one member of
// the application object serves all three.
#pragma once

#include <memory>
#include <string>

#include "host/com/Event.h"

class PLHUtils;
class RegSettings;
class JobQueue;
class TrackedContacts;
namespace ol {
class NameSpace;
}
namespace mapi {
class TVLMAPIUtils;
class TVLRDOSession;
}  // namespace mapi

class ITrackingHost {
 public:
  virtual ~ITrackingHost() = default;

  // The add-in's one utilities object.
  virtual std::shared_ptr<PLHUtils> Utils() = 0;
  // The live settings object; replaced, never edited, when settings change.
  virtual std::shared_ptr<::RegSettings> RegSettings() = 0;
  // The mail client's namespace, for folders and items by identifier.
  virtual std::shared_ptr<ol::NameSpace> Namespace() = 0;
  // The MAPI library's utilities object the add-in shares.
  virtual std::shared_ptr<mapi::TVLMAPIUtils> MAPIUtils() = 0;
  // The MAPI library's session object the add-in shares, bound to the
  // client's own session.
  virtual std::shared_ptr<mapi::TVLRDOSession> RDOSession() = 0;
  // The add-in's set of foldersets and contact searches.
  virtual std::shared_ptr<::TrackedContacts> TrackedContacts() = 0;
  // The add-in's one job queue.
  virtual std::shared_ptr<::JobQueue> JobQueue() = 0;
  // Quitting has begun: long work gives way.
  virtual bool Quitting() = 0;
  // The item with these identifiers was listed to be taken up again (its
  // job met a failure that may pass, or its last save failed): its entry is
  // taken up later in this session, at growing intervals from now. Errors
  // reach the caller.
  virtual void TryAgainLater(const std::string& EntryID, const std::string& StoreID) = 0;

  // Raised by the kill step: every listener drops its references.
  virtual com::Event<>& KillEvent() = 0;
  // Raised once new settings are live, with the object that was live before.
  virtual com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() = 0;
};
