// What the add-in's two jobs of one item share, the logging job and the
// change job: the item's description, the event that ends their children
// with them, the flag that a step or a child failed, and the end that tells
// the user of a failure once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/core/SettingsEnums.h"
#include "addin/jobs/IJob.h"
#include "host/com/Event.h"

class ITrackingHost;

class ItemJob : public IJob {
 public:
  // A step or a child failed: the job ends with the failure message.
  bool ErrorEncountered() const { return m_ErrorEncountered; }
  void SetErrorEncountered(bool value) { m_ErrorEncountered = value; }
  // A step or a child failed with the error Number; true when that ended the
  // job. By default it flags the job. Never raises.
  virtual bool Failed(std::int32_t /*Number*/) {
    m_ErrorEncountered = true;
    return false;
  }
  // The item's subject (a contact's full name), for the children's texts.
  const std::string& ItemDescription() const { return m_ItemText; }

  // Raised as the job ends: every child ends and reports back.
  com::Event<> KillEvent;

 protected:
  ItemJob() = default;

  // The start of Kill: marks the job ended and ends its children. False,
  // with a warning, when the job had ended already.
  bool BeginKill();
  // After an error, unless ForceNoDialog: logs the warning and shows the
  // message MessageID, two line breaks, the item's description (or "no
  // subject") and Details, in a box the user may hide for good. Never raises.
  void ReportFailure(bool ForceNoDialog, const std::shared_ptr<ITrackingHost>& Addin,
                     SuppressableDialogs Dialog, std::int32_t MessageID, const std::string& Warning,
                     const std::string& Details = {});

  bool m_Killed = false;
  bool m_ErrorEncountered = false;
  std::string m_ItemText;
};
