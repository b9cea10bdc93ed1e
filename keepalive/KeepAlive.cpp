/*
 * Registers two classes when the library loads. KeepAlive's Initialize takes hold of the mail
 * client and opens a run in a process-wide record. Runs prints that record. A KeepAlive's
 * destructor closes its run with the end time, so each run spans from initialisation to release.
 */
#include "keepalive/KeepAlive.h"

#include <vector>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/win/Clock.h"

namespace {

// One initialised companion's span; ended stays false while the companion is alive.
struct Run {
  com::Date from;
  com::Date to;
  bool ended = false;
};

// A function-local static shared by every KeepAlive and Runs object in the process.
std::vector<Run>& Record() {
  static std::vector<Run> runs;
  return runs;
}

class Runs : public com::Object {
 public:
  std::string TypeName() const override { return "Runs"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    // Any other name, or any call with arguments, goes to the base Invoke.
    if (!com::IEquals(name, "Runs") || !args.empty()) return com::Object::Invoke(name, args);
    std::string text;
    for (const auto& r : Record())
      text += "kept the mail client alive from " + r.from.ToIso() + " " +
              (r.ended ? "to " + r.to.ToIso() : std::string("until now")) + "\n";
    return text;
  }
};

}  // namespace

KeepAlive::~KeepAlive() {
  // A companion that was never initialised has no run to close.
  if (m_Run == 0) return;
  // m_Run is 1-based, so the run sits at m_Run - 1.
  auto& run = Record()[m_Run - 1];
  run.to = win::Now();
  run.ended = true;
}

com::Variant KeepAlive::Invoke(std::string_view name, com::Args& args) {
  if (!com::IEquals(name, "Initialize") || !args.empty()) return com::Object::Invoke(name, args);
  // A second Initialize raises, so one companion never opens two runs.
  if (m_Run != 0) com::Raise(com::errInvalidCall, "KeepAlive", "Already initialized");
  // The client is taken before the run is recorded, so a failed creation leaves no run and m_Run
  // at 0.
  m_Client = com::CreateObject("Outlook.Application");
  Record().push_back({win::Now(), {}, false});
  // The record's size right after the push is the new run's 1-based position.
  m_Run = Record().size();
  return {};
}

void KeepAlive::Register() {
  com::RegisterClass(kProgID, [] { return std::make_shared<KeepAlive>(); });
  com::RegisterClass(kRunsProgID, [] { return std::make_shared<Runs>(); });
}

namespace {

// The constructor attribute runs this as the library loads, so both ProgIDs can be created without
// an explicit call.
__attribute__((constructor)) void RegisterOnLoad() {
  KeepAlive::Register();
}

}  // namespace
