#include "addin/logging/CopyJob.h"

#include "addin/core/PLHUtils.h"
#include "addin/jobs/JobQueue.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Error.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

// The error being handled, recorded with the job's module and the procedure.
CachedError Recorded(const char* ModName, const char* ProcName) {
  CachedError e;
  e.SetTo(com::CurrentError(), ModName, ProcName);
  return e;
}

}  // namespace

void CopyJob::Initialize(std::shared_ptr<JobProcess> Parent,
                         std::shared_ptr<ol::MAPIFolder> DestForLoggedEntry, const std::string& colKey) {
  auto kill = [this] { Kill(); };
  PropagatesAfter(ModuleName(), "Initialize", kill, [&] {
    m_colKey = colKey;
    m_Description = DescriptionPrefix() + com::Required(Parent)->ItemDescription() + "' in folder '" +
                    com::Required(DestForLoggedEntry)->Name() + "'";
    m_ParentKillSink = Parent->KillEvent.Subscribe([this] { Kill(); });
    m_Parent = std::move(Parent);
    m_Folder = std::move(DestForLoggedEntry);
    m_Foldersets = std::make_shared<FoldersetList>();
    m_AssocContacts = std::make_shared<ContactList>();
  });
}

void CopyJob::Kill() {
  if (m_Killed) return;
  auto self = shared_from_this();
  m_Killed = true;
  // The parent goes on with its next step from here when this was its last
  // child; a parent that no longer holds the key is ending anyway.
  if (m_Parent) IgnoreErrors([&] { pReportFinished(*m_Parent, m_colKey); });
  m_ParentKillSink.Reset();
  m_Parent.reset();
  m_Folder.reset();
  m_Foldersets.reset();
  m_AssocContacts.reset();
}

void CopyJob::Start() {
  auto self = std::dynamic_pointer_cast<CopyJob>(shared_from_this());
  try {
    modErrorHandling::LogMessage(std::string("Queueing ") + ModuleName() + ": " + m_Description, false);
    auto& addin = *com::Required(com::Required(m_Parent)->Addin());
    com::Required(addin.JobQueue())->Queue(self, 0);
  } catch (...) {
    Recorded(ModuleName(), "Start").Log();
    IgnoreErrors([&] { m_Parent->SetErrorEncountered(true); });
    Kill();
  }
}

void CopyJob::Activate() {
  if (m_Killed) return;
  auto self = shared_from_this();
  auto parent = m_Parent;
  std::shared_ptr<ol::Item> copy;
  try {
    modErrorHandling::LogMessage("Activated: " + m_Description, false);
    pMakeCopy(*com::Required(parent), copy);
    Kill();
  } catch (...) {
    auto e = Recorded(ModuleName(), "IJob_Activate");
    e.Log();
    // A copy that was not finished must not stay behind: it would be a second,
    // unlinked copy of the item.
    if (copy) IgnoreErrors([&] { com::Required(parent->Addin()->Utils())->PermDeleteItem(copy); });
    bool itemThere = false;
    IgnoreErrors([&] { itemThere = parent->ValidateItem(); });
    // A parent whose item has gone has ended, and this child with it.
    if (!itemThere) return;
    IgnoreErrors([&] {
      pExplainFailure(*parent, e.Number());
      parent->SetErrorEncountered(true);
    });
    Kill();
  }
}
