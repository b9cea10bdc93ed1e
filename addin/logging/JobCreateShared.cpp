#include "addin/logging/JobCreateShared.h"

#include "addin/tracking/TrackedContactFolder.h"
#include "host/outlook/Item.h"

void JobCreateShared::MakeCopy(JobProcess& Parent, std::shared_ptr<ol::Item>& Copy) {
  for (const auto& folderset : *com::Required(Foldersets())) {
    if (folderset.item->Flag_LeavePersonalCopy()) {
      Parent.SetLeaveCopyOfRouted(true);
      break;
    }
  }
  Copy = com::Required(Parent.CopyTo(SharedFolder()));
  LinkContacts(Parent, Copy);
  // As a logged copy: saved still tagged, and counted as routed only once
  // saved, so that the source is never deleted for a copy that failed.
  SaveCopy(Parent, Copy);
  Parent.DerivedSharedCopies()->Add(Copy);
  Parent.SetItemHasBeenRoutedToShared(true);
}
