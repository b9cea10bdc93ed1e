// The simplest job: one late-bound call of a named method on some object.
#pragma once

#include <optional>
#include <string>

#include "addin/jobs/IJob.h"
#include "host/com/Variant.h"

class JobCallback : public IJob {
 public:
  std::string TypeName() const override { return "JobCallback"; }

  // Stores the values; the creator queues the job.
  void Initialize(com::ObjectPtr Object, std::string Description, std::string CallbackFunctionName,
                  std::string AbortFunctionName = "", std::optional<com::Variant> Arguments = std::nullopt);

  // The job's IJob_Activate, IJob_Abort and IJob_JobDescription.
  // Activate calls CallbackFunctionName (with the argument, when one was
  // given), then lets the object go. Errors of the call are swallowed.
  void Activate() override;
  // Calls AbortFunctionName when there is one, then lets the object go.
  void Abort() override;
  std::string JobDescription() override { return m_Description; }

 private:
  void CallNamed(const std::string& Name);

  com::ObjectPtr m_Object;
  std::string m_Description;
  std::string m_CallbackFunctionName;
  std::string m_AbortFunctionName;
  std::optional<com::Variant> m_Arguments;
};
