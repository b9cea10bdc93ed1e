/*
 * Gives an item job its single end and its failure report. BeginKill sets m_Killed and raises
 * KillEvent so the children end, and returns false on any repeat call. ReportFailure shows its box
 * only when the job was flagged and ForceNoDialog is false.
 */
#include "addin/logging/ItemJob.h"

#include "addin/core/PLHUtils.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Error.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

bool ItemJob::BeginKill() {
  if (m_Killed) {
    modErrorHandling::LogWarning(TypeName() + "_Kill called more than once");
    return false;
  }
  m_Killed = true;
  // A handler that raises does not stop the kill or reach the caller.
  IgnoreErrors([&] { KillEvent.Raise(); });
  return true;
}

void ItemJob::ReportFailure(bool ForceNoDialog, const std::shared_ptr<ITrackingHost>& Addin,
                            SuppressableDialogs Dialog, std::int32_t MessageID, const std::string& Warning,
                            const std::string& Details) {
  if (ForceNoDialog || !m_ErrorEncountered) return;
  IgnoreErrors([&] {
    modErrorHandling::LogWarning(Warning);
    // An empty item description is replaced by resource string 511.
    const std::string text = m_ItemText.empty() ? modResourceAccess::GetResString(511) : m_ItemText;
    com::Required(com::Required(Addin)->Utils())
        ->OptionalMsgBox(Dialog, modResourceAccess::GetResString(MessageID) + "\r\n\r\n" + text + Details,
                         modResourceAccess::GetResString(2));
  });
}
