// The end of the logging job (JobProcess.h): the final step that links the
// source item to its copies, finishes the copies and marks the source, and
// Kill, which ends the job once, however it ends.
#include <utility>

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/SettingsEnums.h"
#include "addin/jobs/JobQueue.h"
#include "addin/logging/JobProcess.h"
#include "addin/tracking/ContactSearch.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/LoggedItemsLink.h"
#include "host/com/Error.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/Tags.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/UserProperties.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

const char kModule[] = "JobProcess";

// A warning on the way out of the job, which nothing may stop: an error
// while its text is put together goes with it.
template <class MakeText>
void QuietWarning(MakeText&& Text) {
  IgnoreErrors([&] { modErrorHandling::LogWarning(Text()); });
}

}  // namespace

void JobProcess::Step_Final() {
  auto self = Self();
  // The copies stay, linked to their contacts: a source that does not list
  // them only goes unaudited. The user hears that the item may be missing.
  // A job that filed nothing is tried again when the failure may pass.
  bool ended = false;
  auto flag = [&](const CachedError& e) { ended = Failed(e.Number()); };
  LogsAndRecovers(kModule, "Step_Final", flag, [&] {
    modErrorHandling::LogMessage([&] { return "Final post-processing for item '" + m_ItemText + "'"; },
                                 false);
    auto source = FindSourceItem();
    if (!source) {
      m_SourceMissed = true;
      modErrorHandling::LogWarning("Unable to find original item '" + m_ItemText + "' " + m_ItemDateText +
                                   " to mark it as logged");
    } else {
      auto& utils = *com::Required(AddinHost().Utils());
      bool deleted = false;
      // After an error the source stays: a copy that failed would otherwise
      // take the item with it. The copies are finished first, and a source
      // whose copy could not be finished stays too: deleted, it would leave
      // the item only in a copy still tagged "Processing".
      if (m_ItemHasBeenRoutedToShared && !m_LeaveCopyOfRouted && !m_ErrorEncountered) {
        if (!FinishCopies()) {
          modErrorHandling::LogWarning("The routed item '" + m_ItemText + "' " + m_ItemDateText +
                                       " is kept: a copy of it could not be finished.");
        } else if (utils.PermDeleteItem(source)) {
          deleted = true;
          // Nothing may write to the deleted item any more, Kill included.
          m_Item.reset();
          m_SourceEntryID.clear();
          m_SourceStoreID.clear();
        } else {
          modErrorHandling::LogWarning(
              "The routed item '" + m_ItemText + "' " + m_ItemDateText +
              " could not be deleted; it is marked and linked to its copies instead.");
        }
      }
      if (!deleted) {
        pSetupItemCopy(source);
        m_ListsWritten = true;
        utils.SetUserProperty(source->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, m_ItemHasBeenLogged,
                              false);
        utils.SetUserProperty(source->UserProperties(), PLHPROP_SHARED, mapi::olYesNo,
                              m_ItemHasBeenRoutedToShared, false);
        utils.SaveItem(source, false);
        m_SourceListsCopies = true;
      }
    }
  });
  if (!ended) Kill(false);
}

// The source item: the one held, or, while a working copy stands in for it,
// the one its identifiers find; none when it has gone (moved or deleted
// meanwhile). One that cannot be opened is an error, not an item that has
// gone: errors reach the caller. One found is held from then on: what the
// final step writes to it stays in that object until a save, so Kill must
// save the same object, as it does without a working copy.
std::shared_ptr<ol::Item> JobProcess::FindSourceItem() {
  if (m_Item || m_SourceEntryID.empty() || m_SourceStoreID.empty()) return m_Item;
  auto gone = [](const CachedError&) {};
  RecoversFrom({mapi::errNotFound}, kModule, "FindSourceItem", gone, [&] {
    m_Item = com::Required(AddinHost().Namespace())->GetItemFromID(m_SourceEntryID, m_SourceStoreID);
  });
  return m_Item;
}

// The copies are finished only once their source links them (or is about
// to go, routed), or the job ends without linking them: a copy still tagged
// "Processing" is one that nothing may rely on yet. A copy whose save fails
// keeps its tag and its link. Runs once; true when every copy is finished.
// Never raises.
bool JobProcess::FinishCopies() {
  m_CopiesFinished = true;
  bool all = true;
  for (const auto& list : {m_DerivedLogItems, m_DerivedSharedCopies}) {
    if (!list) continue;
    for (const auto& entry : *list) {
      auto unfinished = [&](const CachedError&) {
        m_ErrorEncountered = true;
        all = false;
        m_UnfinishedCopies.push_back(entry.item);
      };
      LogsAndRecovers(kModule, "FinishCopies", unfinished, [&] {
        auto& utils = *com::Required(AddinHost().Utils());
        utils.SetUserProperty(entry.item->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
        utils.SaveItem(entry.item, false);
      });
    }
  }
  return all;
}

void JobProcess::pSetupItemCopy(const std::shared_ptr<ol::Item>& Item) {
  LoggedItemsLink link;
  auto releaseLink = [&] { link.Kill(); };
  PropagatesAfter(kModule, "pSetupItemCopy", releaseLink, [&] {
    pLinkAssocContactsToItem(*m_AssocContacts, Item);
    auto& utils = *com::Required(AddinHost().Utils());
    struct CopyList {
      const std::shared_ptr<ItemList>& copies;
      const char* entries;
      const char* stores;
      const char* kind;
    };
    for (const auto& list : {CopyList{m_DerivedLogItems, PLHPROP_LOGGED_ENTRYIDS, PLHPROP_LOGGED_STOREIDS,
                                      "' to logged item in folder '"},
                             CopyList{m_DerivedSharedCopies, PLHPROP_SHARED_ENTRYIDS, PLHPROP_SHARED_STOREIDS,
                                      "' to shared copy in folder '"}}) {
      if (list.copies->Count() == 0) continue;
      if (list.copies == m_DerivedLogItems)
        utils.SetUserProperty(Item->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true, false);
      link.Initialize(m_Addin, Item, list.entries, list.stores);
      for (const auto& copy : *list.copies) {
        link.LinkToItem(copy.item);
        modErrorHandling::LogMessage("Linked '" + m_ItemText + "' from folder '" + Item->Parent()->Name() +
                                         list.kind + copy.item->Parent()->Name() + "'",
                                     false);
      }
      link.Kill();
    }
  });
}

bool JobProcess::pLinkAssocContactsToItem(const ContactList& AssocContacts,
                                          const std::shared_ptr<ol::Item>& Item,
                                          std::optional<CachedError>* Failure) {
  bool all = true;
  Propagates(kModule, "pLinkAssocContactsToItem", [&] {
    auto& utils = *com::Required(AddinHost().Utils());
    for (const auto& entry : AssocContacts) {
      auto warn = [&](const CachedError& e) {
        std::string name, folder;
        IgnoreErrors([&] { name = entry.item->FullName(); });
        IgnoreErrors([&] { folder = Item->Parent()->Name(); });
        modErrorHandling::LogWarning("Failed to link '" + name + "' to copy of '" + m_ItemText +
                                     "' in folder '" + folder + "'" + "\r\n\r\n" + "Error " +
                                     std::to_string(e.Number()) + ": " + e.Description());
        if (all && Failure) *Failure = e;
        all = false;
      };
      Recovers(kModule, "pLinkAssocContactsToItem", warn,
               [&] { utils.AddToLinksCollection(Item->Links(), entry.item); });
    }
  });
  return all;
}

// ---------------------------------------------------------------------------
// Ending

// Every step goes on past a failure of its own: the job ends once, and
// wholly, however it ends.
void JobProcess::Kill(bool ForceNoDialog) {
  auto self = Self();
  if (!BeginKill()) return;
  auto source = SourceItem();
  NoteSourceFoundAgain(source);
  // A job to be tried again leaves the item as it found it, or, when it
  // cannot be listed for that, ends as a failed job does.
  if (m_TryAgain && !RememberForLater(source)) {
    m_TryAgain = false;
    m_ErrorEncountered = true;
  }
  // The copies made so far are filed and linked to their contacts. A job
  // that ends before its final step, its item gone or given up by the user,
  // finishes them as the final step would: left tagged "Processing", they
  // would be kept out of every later processing and audit for good. A job
  // ended by the stop deletes them instead, as it remembers the item.
  if (!m_EndedByShutdown && !m_TryAgain && !m_CopiesFinished) FinishCopies();
  if (!m_TryAgain) ReportTheFailure(ForceNoDialog);
  ReleaseQueueKeys();
  if (m_EndedByShutdown)
    RememberForLater(source);
  else if (source && !m_TryAgain)
    MarkTheSource(source);
  // Left tagged, a copy would be kept out of every audit for good: a
  // take-up clears its tag, once its source lists it. Untagged while its
  // source does not, it would stand beside the copy a later try makes.
  for (const auto& copy : std::exchange(m_UnfinishedCopies, {}))
    if (m_SourceListsCopies) RememberTheTag(copy);
  DeleteWorkingCopy();
  DropReferences();
}

void JobProcess::ReportTheFailure(bool ForceNoDialog) {
  // The report's texts are made only for a job that failed.
  if (!m_ErrorEncountered) return;
  ReportFailure(ForceNoDialog, m_Addin, HideMsg_ProblemProcessingItem, 2700,
                "Failed processing item: '" + m_ItemText + "' " + m_ItemDateText +
                    (m_ExtraErrorText.empty() ? "" : ".  " + m_ExtraErrorText),
                " " + m_ItemDateText + (m_ExtraErrorText.empty() ? "" : "\r\n\r\n" + m_ExtraErrorText));
}

bool JobProcess::MayGoAndComeAgain() const {
  auto empty = [](const std::shared_ptr<ItemList>& copies) { return !copies || copies->Count() == 0; };
  return !m_Killed && !m_ErrorEncountered && !m_EndedByShutdown && !m_FiledMeanwhile && m_Addin &&
         !m_SourceEntryID.empty() && !m_SourceStoreID.empty() && empty(m_DerivedLogItems) &&
         empty(m_DerivedSharedCopies);
}

bool JobProcess::MayTryAgain() const {
  return MayGoAndComeAgain() && m_Tries + 1 < kMostTries;
}

bool JobProcess::Failed(std::int32_t Number) {
  return FailedFor(KindOfFailure(Number));
}

// Nothing filed yet, the item is as the job found it but for its tag, so
// the job can go and come again. One whose item cannot be listed for the
// take-up, or that comes after another failure, goes on as failed jobs do.
bool JobProcess::FailedFor(FailureKind Kind) {
  if (m_Killed) return true;
  if (Kind != FailureKind::Passing || !MayGoAndComeAgain()) {
    m_ErrorEncountered = true;
    return false;
  }
  if (m_Tries + 1 >= kMostTries) {
    QuietWarning([&] {
      return "The item '" + m_ItemText + "' " + m_ItemDateText + " met a failure that may pass " +
             std::to_string(kMostTries) + " times; it is not tried again.";
    });
    m_TriesUsedUp = true;
    m_ErrorEncountered = true;
    return false;
  }
  m_TryAgain = true;
  Kill(false);
  return true;
}

// The final step took the source for gone and linked it to none of the
// copies: found again now, it is marked without them, and the user hears
// that the item may not show up where they lead.
void JobProcess::NoteSourceFoundAgain(const std::shared_ptr<ol::Item>& Source) {
  if (!Source || !m_SourceMissed) return;
  QuietWarning([&] {
    return "The original item '" + m_ItemText + "' " + m_ItemDateText +
           " was found again after the final step; it does not list its copies.";
  });
  m_ErrorEncountered = true;
}

void JobProcess::ReleaseQueueKeys() {
  if (!m_TaskKey.empty()) {
    IgnoreErrors([&] { com::Required(AddinHost().JobQueue())->TaskListRemove(m_TaskKey); });
    m_TaskKey.clear();
  }
  if (!m_WaitKey.empty()) {
    IgnoreErrors([&] { com::Required(AddinHost().JobQueue())->WaitListRelease(m_WaitKey); });
    m_WaitKey.clear();
  }
}

// A later take-up (the next start's, or one later in this session for a job
// to be tried again) takes the item up from the start: it must find it
// unmarked and untagged, and no copy of it waiting unlinked. One left
// tagged is listed as such, for the take-up to clear the tag. The start's
// scan looks only at the Inbox, newest first, up to the first item it has
// seen: the list is what finds the item.
bool JobProcess::RememberForLater(const std::shared_ptr<ol::Item>& Source) {
  bool untagged = !m_Tagged;
  if (Source) {
    DropUnfinishedCopies();
    if (m_Tagged) untagged = Untag(Source);
  }
  // Nothing is known of an item whose identifiers could not be read.
  if (m_SourceEntryID.empty() || m_SourceStoreID.empty()) return !m_TryAgain;
  RegSettings::UnfinishedItem entry{m_SourceEntryID, m_SourceStoreID, !untagged, m_Tries};
  if (m_TryAgain) ++entry.Tries;
  bool remembered = false;
  IgnoreErrors([&] { remembered = com::Required(AddinHost().RegSettings())->AddUnfinishedItem(entry); });
  if (!remembered) {
    QuietWarning([&] {
      return "The item '" + m_ItemText + "' " + m_ItemDateText + " could not be remembered " +
             (m_TryAgain ? std::string("to be tried again; it is marked as its job went.")
                         : std::string("for the next start of the add-in; it is") +
                               (untagged ? "" : " tagged \"Processing\" and") + " not logged.");
    });
    return false;
  }
  if (m_TryAgain) {
    QuietWarning([&] {
      return "The item '" + m_ItemText + "' " + m_ItemDateText +
             " met a failure that may pass; it is tried again later.";
    });
    IgnoreErrors([&] { AddinHost().TryAgainLater(m_SourceEntryID, m_SourceStoreID); });
  }
  return true;
}

void JobProcess::RememberTheTag(const std::shared_ptr<ol::Item>& Item) {
  bool remembered = false;
  std::string entryId, storeId;
  IgnoreErrors([&] {
    entryId = com::Required(Item)->EntryID();
    storeId = com::Required(Item->Parent())->StoreID();
    remembered =
        com::Required(AddinHost().RegSettings())->AddUnfinishedItem({entryId, storeId, true, 0, true});
  });
  if (remembered) {
    IgnoreErrors([&] { AddinHost().TryAgainLater(entryId, storeId); });
    return;
  }
  QuietWarning([&] {
    return "An item of '" + m_ItemText + "' " + m_ItemDateText +
           " is left tagged \"Processing\": its last save failed, and it could not be listed to be untagged "
           "later.";
  });
}

// Marked logged or not as the job went, stamped and untagged. An item
// another filed while the job waited keeps the other's marks: only this
// job's tag goes.
void JobProcess::MarkTheSource(const std::shared_ptr<ol::Item>& Source) {
  bool saved = false;
  if (m_FiledMeanwhile) {
    saved = Untag(Source);
  } else {
    IgnoreErrors([&] {
      auto& utils = *com::Required(AddinHost().Utils());
      const bool marked = IgnoreErrors([&] {
        utils.SetUserProperty(Source->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, m_ItemHasBeenLogged,
                              false);
      });
      // Untagged without a mark, an item whose copies were filed would be
      // taken for a new one and filed again: it keeps its tag.
      if (!marked && !m_SourceListsCopies && (m_ItemHasBeenLogged || m_ItemHasBeenRoutedToShared)) {
        QuietWarning([&] {
          return "The item '" + m_ItemText + "' " + m_ItemDateText +
                 " could not be marked as filed; it keeps its tag \"Processing\", so that it is not filed "
                 "again.";
        });
        saved = true;
        return;
      }
      saved = utils.StampAndUntag(Source);
    });
  }
  // Left tagged, it would be kept out of every later audit for good.
  if (!saved) RememberTheTag(Source);
  // The lists the final step wrote but could not save are saved now.
  if (saved && m_ListsWritten) m_SourceListsCopies = true;
}

bool JobProcess::Untag(const std::shared_ptr<ol::Item>& Item) {
  return IgnoreErrors([&] {
    auto& utils = *com::Required(AddinHost().Utils());
    utils.SetUserProperty(Item->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
    utils.SaveItem(Item, false);
  });
}

void JobProcess::DeleteWorkingCopy() {
  if (!m_WorkingCopy) return;
  bool deleted = false;
  IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(m_WorkingCopy); });
  // Still tagged, it is left alone by everything; the user may delete it.
  if (!deleted)
    QuietWarning([&] {
      return "The working copy of '" + m_ItemText + "' " + m_ItemDateText +
             " could not be deleted from the Drafts folder.";
    });
  m_WorkingCopy.reset();
}

void JobProcess::DropReferences() {
  m_Item.reset();
  if (m_EmailSearch) {
    IgnoreErrors([&] { m_EmailSearch->Kill(); });
    m_SearchCompleteSink.Reset();
    m_EmailSearch.reset();
  }
  m_SafeItem.reset();
  m_SafeItemOf.reset();
  m_AddinKillSink.Reset();
  m_Addin.reset();
  m_AssocContacts.reset();
  m_DerivedLogItems.reset();
  m_DerivedSharedCopies.reset();
}

void JobProcess::Addin_Kill() {
  EndByShutdown();
}

void JobProcess::Abort() {
  modErrorHandling::LogMessage("Aborted processing item: '" + m_ItemText + "'", false);
  // The queue aborts what waits as the add-in quits; only the user's Abort
  // in the task list gives the item up.
  bool quitting = true;
  IgnoreErrors([&] { quitting = AddinHost().Quitting(); });
  if (quitting)
    EndByShutdown();
  else
    Kill(true);
}

// The add-in stops before the job is done: nothing was decided about the
// item, so it is left for the next start rather than marked not logged.
void JobProcess::EndByShutdown() {
  if (!m_Killed) m_EndedByShutdown = true;
  Kill(true);
}

// Deletes the copies made so far, which their source does not link yet.
// One that cannot be deleted stays tagged "Processing", which keeps it out
// of everything. Never raises.
void JobProcess::DropUnfinishedCopies() {
  for (const auto& list : {m_DerivedLogItems, m_DerivedSharedCopies}) {
    if (!list) continue;
    for (const auto& entry : *list) {
      bool deleted = false;
      IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(entry.item); });
      if (!deleted)
        QuietWarning([&] {
          return "An unfinished copy of '" + m_ItemText + "' " + m_ItemDateText +
                 " could not be deleted as the add-in stopped.";
        });
    }
    list->Clear();
  }
}

// Looked at through an object opened now, not the one held since the item
// was tagged. A source that has gone is filed as before (the final step
// says it is missing); one that cannot be looked at is filed too, the
// failure logged: the look is a safeguard, not a step the item needs.
bool JobProcess::FiledMeanwhile() {
  auto unknown = [](const CachedError&) { return false; };
  return LogsAndRecovers(kModule, "FiledMeanwhile", unknown, [&] {
    auto& addin = AddinHost();
    std::shared_ptr<ol::Item> source;
    RecoversFrom(
        {mapi::errNotFound}, kModule, "FiledMeanwhile", [](const CachedError&) {},
        [&] { source = com::Required(addin.Namespace())->GetItemFromID(m_SourceEntryID, m_SourceStoreID); });
    if (!source || !com::Required(addin.Utils())->CarriesMarks(source)) return false;
    // The end of the job writes to the item through this object.
    m_Item = source;
    return true;
  });
}

// The source item for the job's end, which goes on without it when it
// cannot be opened.
std::shared_ptr<ol::Item> JobProcess::SourceItem() {
  IgnoreErrors([&] { FindSourceItem(); });
  return m_Item;
}
