// The lingering-reference check at shut-down.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UtilsFixture.h"
#include "addin/core/ICheckLinger.h"
#include "host/com/ErrorNumberOf.h"

namespace {

// Records its name in the shared list each time it is asked, then runs the optional report. The
// tests use the report to raise a numbered error or to throw a plain exception.
class Reporter : public ICheckLinger {
 public:
  Reporter(std::string name, std::vector<std::string>& asked, std::function<void()> report = {})
      : m_Name(std::move(name)), m_Asked(asked), m_Report(std::move(report)) {}
  void CheckLingeringRefs() override {
    m_Asked.push_back(m_Name);
    if (m_Report) m_Report();
  }

 private:
  std::string m_Name;
  // Points to the test's own vector, which is declared before the reporters and so outlives them.
  std::vector<std::string>& m_Asked;
  std::function<void()> m_Report;
};

using CheckLingering = UtilsFixture;

TEST_F(CheckLingering, AsksTheObjectsStillAliveInTheOrderTheyRegistered) {
  std::vector<std::string> asked;
  auto application = std::make_shared<Reporter>("application", asked);
  auto queue =
      std::make_shared<Reporter>("queue", asked, [] { com::Raise(com::errInvalidCall, "JobQueue", "x"); });
  auto released = std::make_shared<Reporter>("released", asked);
  auto contacts =
      std::make_shared<Reporter>("contacts", asked, [] { throw std::runtime_error("not a numbered error"); });
  auto monitoring = std::make_shared<Reporter>("monitoring", asked);
  // Registration order is application, queue, released, contacts, monitoring. The expected order
  // of asking below is the same, with released left out.
  for (auto& r : {application, queue, released, contacts, monitoring}) utils->SetCheckLinger(r);

  // Registering never keeps an object alive.
  std::weak_ptr<Reporter> watch = released;
  released.reset();
  EXPECT_TRUE(watch.expired());

  utils->CheckLingering();
  // Queue and contacts fail, yet the check still asks monitoring after them. One reporter's error
  // does not end the round.
  EXPECT_EQ(asked, (std::vector<std::string>{"application", "queue", "contacts", "monitoring"}));
  // Each error is logged with the check in its trail, then the warning.
  ASSERT_EQ(log.errors.size(), 2u);
  EXPECT_EQ(log.errors[0].Number, com::errInvalidCall);
  EXPECT_EQ(log.errors[0].PropogationTrail, "PLHUtils.CheckLingering");
  // The runtime_error carries no error number, so it is logged as errInternal.
  EXPECT_EQ(log.errors[1].Number, com::errInternal);
  EXPECT_EQ(log.Warnings(),
            (std::vector<std::string>{"An ICheckLinger raised an error", "An ICheckLinger raised an error"}));
}

TEST_F(CheckLingering, RunsOnceAndThenTakesNoRegistration) {
  std::vector<std::string> asked;
  auto r = std::make_shared<Reporter>("application", asked);
  utils->SetCheckLinger(r);
  utils->CheckLingering();
  // The second call asks nobody and only logs the warning checked below.
  utils->CheckLingering();
  EXPECT_EQ(asked, std::vector<std::string>{"application"});
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{"CheckLingering entered more than once"});
  // Once the check has run, registering raises errObjectNotSet instead of adding the object.
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->SetCheckLinger(r); }), com::errObjectNotSet);
}

}  // namespace
