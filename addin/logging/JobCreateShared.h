// The child of a logging job that files the item's copy into one shared
// calendar, journal or task list. The copy keeps the links and attachments
// it inherited and also links the contacts of this child.
#pragma once

#include <memory>
#include <string>

#include "addin/logging/CopyJob.h"

class JobCreateShared : public CopyJob {
 public:
  std::string TypeName() const override { return "JobCreateShared"; }
  const std::shared_ptr<ol::MAPIFolder>& SharedFolder() const { return Folder(); }

 protected:
  const char* ModuleName() const override { return "JobCreateShared"; }
  const char* DescriptionPrefix() const override { return "Create Shared Folder copy of '"; }
  void MakeCopy(JobProcess& Parent, std::shared_ptr<ol::Item>& Copy) override;
  void ReportFinished(JobProcess& Parent, const std::string& colKey) override {
    Parent.JobCreateSharedFinished(colKey);
  }
};
