/*
 * Checks JobCallback with a table of rows. Each row builds a job on a fresh Callee that records
 * every call by name and arguments, then activates or aborts the job and compares the recorded
 * calls. Every row also checks that the job drops its object after the first call, and that a
 * second activation stays quiet. After all rows, nothing may have been logged.
 */
#include <gtest/gtest.h>

#include <optional>

#include "addin/jobs/JobCallback.h"
#include "addin/jobs/tests/JobsFixture.h"
#include "host/com/Text.h"

namespace {

// An object called by name: it records each call and its argument count.
class Callee : public com::Object {
 public:
  std::string TypeName() const override { return "Callee"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    // Names other than the three raise errNoSuchMember, which the NoSuchMethod row relies on.
    // Matching ignores case, so the row that asks for "work" also lands here.
    if (!com::IEquals(name, "Work") && !com::IEquals(name, "Stop") && !com::IEquals(name, "Fail"))
      com::Raise(com::errNoSuchMember);
    calls.push_back(std::string(name) + "/" + std::to_string(args.size()) +
                    (args.empty() ? "" : "/" + args[0].AsString()));
    // The call is recorded before the error is raised, so the Fail row still expects "Fail/0".
    if (com::IEquals(name, "Fail")) com::Raise(5);
    return {};
  }
  std::vector<std::string> calls;
};

TEST(JobCallbackTest, CallsTheNamedMethodOnceAndSwallowsItsErrors) {
  struct Row {
    const char* what;
    const char* callback;
    const char* abortName;
    std::optional<com::Variant> args;
    bool abort;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {"activate without an argument", "Work", "", std::nullopt, false, {"Work/0"}},
      {"activate with one argument", "work", "", com::Variant("x"), false, {"work/1/x"}},
      {"abort calls the abort method", "Work", "Stop", com::Variant(std::int32_t{7}), true, {"Stop/1/7"}},
      {"abort without an abort method calls nothing", "Work", "", std::nullopt, true, {}},
      {"a missing method fails silently", "NoSuchMethod", "", std::nullopt, false, {}},
      {"an error inside the method is swallowed", "Fail", "", std::nullopt, false, {"Fail/0"}},
  };
  testsupport::RecordingLogger log;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto callee = std::make_shared<Callee>();
    std::weak_ptr<Callee> weak = callee;
    auto job = std::make_shared<JobCallback>();
    job->Initialize(callee, "Debugging helper: Linger", row.callback, row.abortName, row.args);
    // With the test's own reference gone, only the job can keep the callee alive, so the weak
    // pointer shows what the job holds.
    callee.reset();
    EXPECT_EQ(job->JobDescription(), "Debugging helper: Linger");
    // A temporary strong reference keeps the callee alive long enough to read its calls. Dropping
    // it again afterwards lets the expiry check see only the job's hold.
    auto observed = weak.lock();
    if (row.abort)
      job->Abort();
    else
      job->Activate();
    EXPECT_EQ(observed->calls, row.calls);
    observed.reset();
    EXPECT_TRUE(weak.expired());       // released after the first call
    EXPECT_NO_THROW(job->Activate());  // a second activation finds no object and stays quiet
  }
  EXPECT_TRUE(log.messages.empty());
  EXPECT_TRUE(log.errors.empty());
}

}  // namespace
