// What the logging job's two kinds of child share: a child that copies its
// parent's item into one destination folder for the contacts (and
// foldersets) that led there. The kinds differ only in what the copy gets
// and how they report.
#pragma once

#include <memory>
#include <string>

#include "addin/logging/ChildJob.h"
#include "addin/logging/JobProcess.h"

class CopyJob : public ChildJob<JobProcess> {
 public:
  using FoldersetList = JobProcess::FoldersetList;
  using ContactList = JobProcess::ContactList;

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
  // The destination folder.
  const std::shared_ptr<ol::MAPIFolder>& Folder() const { return m_Folder; }

 protected:
  // Copies, prepares and saves the copy, then hands it to the parent. Copy
  // is set as soon as the copy exists. Errors reach the caller.
  virtual void MakeCopy(JobProcess& Parent, std::shared_ptr<ol::Item>& Copy) = 0;

  // Links the contacts of this child to its copy. A contact that cannot be
  // linked leaves a copy that does not show among that contact's items: the
  // copy stays, and the parent's failure message tells the user; unless the
  // link failed for a moment while the parent may be tried again, which
  // raises that failure. Errors reach the caller.
  void LinkContacts(JobProcess& Parent, const std::shared_ptr<ol::Item>& Copy);
  // Marks the copy with the folder it is filed into and saves it, still
  // tagged "Processing". Errors reach the caller.
  void SaveCopy(JobProcess& Parent, const std::shared_ptr<ol::Item>& Copy);

  void DoWork(JobProcess& Parent) override;
  // A copy that was not finished must not stay behind: it would be a second,
  // unlinked copy of the item.
  void CleanUpAfterFailure(JobProcess& Parent) override;
  void ReleaseHeld() override;

 private:
  // The handler of the parent's Kill event.
  void JobProcess_Kill() { Kill(); }

  std::shared_ptr<ol::MAPIFolder> m_Folder;
  std::shared_ptr<ol::Item> m_Copy;
  std::shared_ptr<FoldersetList> m_Foldersets;
  std::shared_ptr<ContactList> m_AssocContacts;
};
