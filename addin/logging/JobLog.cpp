#include "addin/logging/JobLog.h"

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Item.h"
#include "support/modResourceAccess.h"

void JobLog::MakeCopy(JobProcess& Parent, std::shared_ptr<ol::Item>& Copy) {
  auto& addin = *com::Required(Parent.Addin());
  Copy = com::Required(Parent.CopyTo(LogFolder()));
  Parent.pDeleteLinks(Copy);
  LinkContacts(Parent, Copy);
  if (com::Required(addin.RegSettings())->StripAttachments()) Parent.StripAttachments(Copy);
  // Saved still tagged "Processing": the parent clears the tag once the
  // source item links the copy, so that a copy nothing links is never
  // taken for a finished one.
  SaveCopy(Parent, Copy);
  // Only a saved copy joins the parent's list: the source must never link
  // a copy that failed and was deleted.
  Parent.DerivedLogItems()->Add(Copy);
  Parent.SetItemHasBeenLogged(true);
}

void JobLog::ExplainFailure(JobProcess& Parent, std::int32_t Number) {
  if (Number == mapi::errFail) Parent.SetExtraErrorText(modResourceAccess::GetResString(2701));
}
