// What the add-in's command bar uses of the application object that owns
// it. The application object implements this; the command bar knows it by
// nothing else. Members that other views of the application object have too
// are declared alike, so that one member of the application object serves
// them all.
#pragma once

#include <memory>

#include "host/com/Event.h"

class PLHUtils;
class RegSettings;
class TrackedContacts;
namespace ol {
class Application;
}
namespace mapi {
class TVLRDOSession;
}

class IToolbarsHost {
 public:
  virtual ~IToolbarsHost() = default;

  // The mail client's application object.
  virtual std::shared_ptr<ol::Application> OLApp() = 0;
  // The add-in's one utilities object.
  virtual std::shared_ptr<PLHUtils> Utils() = 0;
  // The live settings object; replaced, never edited, when settings change.
  virtual std::shared_ptr<::RegSettings> RegSettings() = 0;
  // The add-in's set of foldersets.
  virtual std::shared_ptr<::TrackedContacts> TrackedContacts() = 0;
  // The MAPI library's session object the add-in shares, bound to the
  // client's own session.
  virtual std::shared_ptr<mapi::TVLRDOSession> RDOSession() = 0;

  // Raised by the kill step: every listener drops its references.
  virtual com::Event<>& KillEvent() = 0;
  // Raised once new settings are live, with the object that was live before.
  virtual com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() = 0;
};
