// What the logging job's two kinds of child share: a job of the queue that
// copies its parent's item into one destination folder for the contacts
// (and foldersets) that led there, and reports its end to the parent exactly
// once, whether it made its copy, failed, was aborted or was ended with the
// parent. The kinds differ only in what the copy gets and how they report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/jobs/IJob.h"
#include "addin/logging/JobProcess.h"
#include "host/com/Event.h"

class CopyJob : public IJob {
 public:
  using FoldersetList = JobProcess::FoldersetList;
  using ContactList = JobProcess::ContactList;

  CopyJob(const CopyJob&) = delete;
  CopyJob& operator=(const CopyJob&) = delete;

  // The foldersets whose contacts led to this copy (keyed by folderset key)
  // and the contacts to link to it; filled by the parent.
  const std::shared_ptr<FoldersetList>& Foldersets() const { return m_Foldersets; }
  void SetFoldersets(std::shared_ptr<FoldersetList> value) { m_Foldersets = std::move(value); }
  const std::shared_ptr<ContactList>& AssocContacts() const { return m_AssocContacts; }
  void SetAssocContacts(std::shared_ptr<ContactList> value) { m_AssocContacts = std::move(value); }

  // Keeps the parent, the destination folder and the key the parent keeps
  // this child under. An error reaches the caller after Kill has run.
  void Initialize(std::shared_ptr<JobProcess> Parent, std::shared_ptr<ol::MAPIFolder> DestForLoggedEntry,
                  const std::string& colKey);
  // Ends the job once and reports to the parent. Never raises.
  void Kill();
  const std::string& Description() const { return m_Description; }
  // The destination folder.
  const std::shared_ptr<ol::MAPIFolder>& Folder() const { return m_Folder; }
  // Queues the job. Never raises: a failure flags the parent and ends the job.
  void Start();

  // Makes the copy. A failed copy is deleted and flags the parent. Never raises.
  void Activate() override;
  void Abort() override { Kill(); }
  std::string JobDescription() override { return m_Description; }

 protected:
  CopyJob() = default;
  // The module name the job's log lines and errors carry.
  virtual const char* ModuleName() const = 0;
  // The first part of the description, before the item's text.
  virtual const char* DescriptionPrefix() const = 0;
  // Copies, prepares and saves the copy, then hands it to the parent. Copy
  // is set as soon as the copy exists. Errors reach the caller.
  virtual void pMakeCopy(JobProcess& Parent, std::shared_ptr<ol::Item>& Copy) = 0;
  // The parent's callback for this kind of child.
  virtual void pReportFinished(JobProcess& Parent, const std::string& colKey) = 0;
  // What the parent's failure message gets for an error of this number.
  virtual void pExplainFailure(JobProcess& /*Parent*/, std::int32_t /*Number*/) {}

 private:
  bool m_Killed = false;
  std::string m_Description;
  std::string m_colKey;
  std::shared_ptr<JobProcess> m_Parent;
  com::Subscription m_ParentKillSink;
  std::shared_ptr<ol::MAPIFolder> m_Folder;
  std::shared_ptr<FoldersetList> m_Foldersets;
  std::shared_ptr<ContactList> m_AssocContacts;
};
