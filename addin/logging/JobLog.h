// The child of a logging job that files the item's copy into one log folder
// (a folderset's journal or e-mail folder). The copy links exactly the
// contacts of this child and loses its attachments when the settings ask.
#pragma once

#include <memory>
#include <string>

#include "addin/logging/CopyJob.h"

class JobLog : public CopyJob {
 public:
  std::string TypeName() const override { return "JobLog"; }
  const std::shared_ptr<ol::MAPIFolder>& LogFolder() const { return Folder(); }

 protected:
  const char* ModuleName() const override { return "JobLog"; }
  const char* DescriptionPrefix() const override { return "Create logged copy of '"; }
  void MakeCopy(JobProcess& Parent, std::shared_ptr<ol::Item>& Copy) override;
  void ReportFinished(JobProcess& Parent, const std::string& colKey) override {
    Parent.JobLogFinished(colKey);
  }
  void ExplainFailure(JobProcess& Parent, std::int32_t Number) override;
};
