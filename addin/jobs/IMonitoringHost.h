// What folder monitoring uses of the application object beyond the job
// engine's part. The application object implements this; monitoring knows it
// by nothing else.
#pragma once

#include <cstdint>
#include <memory>

#include "addin/jobs/IQueueHost.h"
#include "host/com/Event.h"

namespace ol {
class Item;
class NameSpace;
}  // namespace ol
class PLHUtils;
class RegSettings;

class IMonitoringHost : public virtual IQueueHost {
 public:
  // The live settings object.
  virtual std::shared_ptr<::RegSettings> RegSettings() = 0;
  // The mail client's namespace.
  virtual std::shared_ptr<ol::NameSpace> Namespace() = 0;
  // The add-in's one utilities object.
  virtual std::shared_ptr<PLHUtils> Utils() = 0;
  // Raised once new settings have been applied, with the object that was
  // live before them.
  virtual com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() = 0;

  // The work an item of a watched folder becomes. A new item goes to a
  // logging job, which screens it and queues itself when it takes it; the
  // flags say whether the folder counts as incoming, outgoing or both. A
  // changed item goes to a change job, which decides itself whether an audit
  // is due. Tries counts the item's earlier jobs that met a failure that
  // may pass. Errors reach the caller.
  virtual void StartJobProcess(const std::shared_ptr<ol::Item>& Item, bool IsIncoming, bool IsOutgoing,
                               std::int32_t Tries = 0) = 0;
  virtual void StartJobChanged(const std::shared_ptr<ol::Item>& Item) = 0;
};
