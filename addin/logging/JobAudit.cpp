/*
 * Initialize ties the audit job to its change job, holds the copy and the changed item, and queues
 * itself. DoWork audits only an untagged copy. It tags the copy "Processing" and saves it, appends
 * the line, then clears the tag and saves again. m_Tagged stays true between the two saves, so
 * CleanUpAfterFailure can clear a tag left by a step that raised.
 */
#include "addin/logging/JobAudit.h"

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Date.h"
#include "host/mapi/TVLCurrentUser.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Item.h"
#include "host/outlook/UserProperties.h"
#include "host/win/Clock.h"
#include "host/win/Locale.h"
#include "support/PLHGlobal.h"
#include "support/modResourceAccess.h"

void JobAudit::Initialize(std::shared_ptr<JobChanged> Parent, std::shared_ptr<ol::Item> ItemChanged,
                          std::shared_ptr<ol::Item> LoggedItemToUpdate, const std::string& colKey) {
  // The folder given to the parent link is the copy's own, or null when there is no copy.
  KeepParent(std::move(Parent), LoggedItemToUpdate ? LoggedItemToUpdate->Parent() : nullptr, colKey,
             [this] { JobChanged_Kill(); });
  m_LoggedItem = std::move(LoggedItemToUpdate);
  m_ChangedItem = std::move(ItemChanged);
  Start();
}

void JobAudit::DoWork(JobChanged& Parent) {
  auto& utils = *com::Required(com::Required(Parent.Addin())->Utils());
  const auto copy = com::Required(m_LoggedItem);
  // A copy with any tag is skipped but is still logged as completed.
  if (utils.GetUserProperty(copy->UserProperties(), PLHPROP_TAG).AsString().empty()) {
    m_Tagged = true;
    utils.SetUserProperty(copy->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
    utils.SaveItem(copy, false);
    pAuditChanges(Parent);
    utils.SetUserProperty(copy->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
    utils.SaveItem(copy, false);
    m_Tagged = false;
  }
  modErrorHandling::LogMessage("Completed: " + Description(), false);
}

// The line goes to the plain-text body, the one body every item has; a
// formatted body the copy may also hold is left as it is.
void JobAudit::pAuditChanges(JobChanged& Parent) {
  auto& utils = *com::Required(com::Required(Parent.Addin())->Utils());
  const auto user = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLCurrentUser>(PLHGlobal::TVLCurrentUser);
  const std::string line =
      modResourceAccess::GetResString(2852, user->Name(), win::Now().ShortDate(win::UserLanguage()));
  // Notes have no safe item; their body is read without one.
  const auto safe = utils.SafeItemOf(m_LoggedItem);
  const std::string body = safe ? safe->Body() : m_LoggedItem->Body();
  // If the body already holds the line, nothing changes; otherwise two line breaks and the line
  // are added.
  if (body.find(line) == std::string::npos) m_LoggedItem->SetBody(body + "\r\n\r\n" + line);
}

void JobAudit::CleanUpAfterFailure(JobChanged& Parent) {
  // The flag is cleared first, so a second call does nothing.
  if (!m_Tagged) return;
  m_Tagged = false;
  auto& utils = *com::Required(com::Required(Parent.Addin())->Utils());
  IgnoreErrors(
      [&] { utils.SetUserProperty(m_LoggedItem->UserProperties(), PLHPROP_TAG, mapi::olText, "", true); });
  // This save is outside IgnoreErrors, so its error reaches the caller.
  utils.SaveItem(m_LoggedItem, true);
}

void JobAudit::ReleaseHeld() {
  m_LoggedItem.reset();
  m_ChangedItem.reset();
}
