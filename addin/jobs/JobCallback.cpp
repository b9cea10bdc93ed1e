/*
 * Implements the one-call job: Initialize stores the target, the method names and an optional
 * argument. Activate or Abort makes one late-bound call by name, swallows its errors, then lets
 * the target go.
 */
#include "addin/jobs/JobCallback.h"

#include "support/modErrorHandling.h"

void JobCallback::Initialize(com::ObjectPtr Object, std::string Description, std::string CallbackFunctionName,
                             std::string AbortFunctionName, std::optional<com::Variant> Arguments) {
  m_Object = std::move(Object);
  m_Description = std::move(Description);
  m_CallbackFunctionName = std::move(CallbackFunctionName);
  m_AbortFunctionName = std::move(AbortFunctionName);
  m_Arguments = std::move(Arguments);
}

void JobCallback::CallNamed(const std::string& Name) {
  IgnoreErrors([&] {
    com::Args args;
    // At most one argument is passed; without one the method is called with none.
    if (m_Arguments) args.push_back(*m_Arguments);
    com::CallByName(m_Object, Name, std::move(args));
  });
}

void JobCallback::Activate() {
  // The call may end the last other reference to this job.
  auto self = weak_from_this().lock();
  CallNamed(m_CallbackFunctionName);
  m_Object.reset();
}

void JobCallback::Abort() {
  // Held for the same reason as in Activate: the abort call may also end the last other reference.
  auto self = weak_from_this().lock();
  if (!m_AbortFunctionName.empty()) CallNamed(m_AbortFunctionName);
  m_Object.reset();
}
