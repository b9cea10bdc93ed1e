// The session runner's failing store (SessionRunner.h): the faults a script
// arms with its fail steps, kept apart from the client's operations that the
// mail server makes in its place, and their lines in the account.
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/outlook/MAPIFolder.h"
#include "sandbox/SessionRunner.h"

namespace sandbox {

struct SessionRunner::ArmedFaults {
  struct Armed {
    StoreFault::Fault Fault;
    int Line = 0;                          // the step's, 0 when no script armed it
    std::shared_ptr<mapi::Folder> Folder;  // none: any folder
    std::int32_t Passed = 0;
    std::int32_t Fired = 0;
    bool Dropped = false;
    int DroppedAt = 0;  // the line of the fail clear that dropped it
  };
  std::vector<Armed> List;
  // The mail server at work, on one item or on anything (ByTheMailServer).
  bool ServerAtWork = false;
  const mapi::Message* ServerItem = nullptr;

  // Whether the operation is on the folder: the folder it names, or the one
  // its item lies in (a move or a copy is on both its folders).
  static bool On(const mapi::Operation& op, const mapi::Folder& folder) {
    return op.folder == &folder || (op.message && op.message->Parent().get() == &folder);
  }
  // Whether the armed fault fails the operation, counting those it lets pass.
  bool Fails(Armed& a, const mapi::Operation& op) const {
    if (a.Dropped || (ServerAtWork && (!ServerItem || op.message == ServerItem))) return false;
    if (a.Folder && !On(op, *a.Folder)) return false;
    if (a.Passed < a.Fault.After) {
      ++a.Passed;
      return false;
    }
    return true;
  }
};

void SessionRunner::Fail(const StoreFault::Fault& fault) {
  if (!m_Faults) m_Faults = std::make_shared<ArmedFaults>();
  ArmedFaults::Armed armed;
  armed.Fault = fault;
  armed.Line = m_Playing ? m_Playing->Line : 0;
  if (!fault.Folder.empty()) armed.Folder = FolderAt(fault.Folder)->HeldFolder();
  m_Faults->List.push_back(std::move(armed));
  const std::size_t index = m_Faults->List.size() - 1;
  // The injection may outlive the runner: its rule holds what it needs.
  std::weak_ptr<ArmedFaults> faults = m_Faults;
  m_Store->Faults().FailWhen(
      fault.Of->Op,
      [faults, index](const mapi::Operation& op) {
        const auto all = faults.lock();
        return all && all->Fails(all->List[index], op);
      },
      fault.With->Number, fault.With->Description, fault.Times,
      [faults, index](const mapi::Operation&) {
        if (const auto all = faults.lock()) ++all->List[index].Fired;
      });
}

void SessionRunner::ClearFaults() {
  if (!m_Faults) return;
  for (auto& a : m_Faults->List) {
    if (a.Dropped || a.Fired == a.Fault.Times) continue;
    a.Dropped = true;
    a.DroppedAt = m_Playing ? m_Playing->Line : 0;
  }
}

void SessionRunner::ByTheMailServer(const mapi::Message* item, const std::function<void()>& work) {
  if (!m_Faults) return work();
  struct AtWork {
    ArmedFaults& faults;
    ~AtWork() {
      faults.ServerAtWork = false;
      faults.ServerItem = nullptr;
    }
  } atWork{*m_Faults};
  m_Faults->ServerAtWork = true;
  m_Faults->ServerItem = item;
  work();
}

namespace {

std::string Hex(std::int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(number));
  return text;
}

}  // namespace

void SessionRunner::PrintFaults(std::ostream& out) const {
  if (!m_Faults) return;
  const auto print = [&](const ArmedFaults::Armed& a) {
    const auto& f = a.Fault;
    out << "  " << (a.Line > 0 ? "line " + std::to_string(a.Line) + ": " : "") << f.Of->Name << " on "
        << (f.Folder.empty() ? "any folder" : "\"" + f.Folder + "\"") << ", " << f.With->Name << " ("
        << Hex(f.With->Number) << "), " << f.Times << (f.Times == 1 ? " time" : " times");
    if (f.After > 0) out << " after " << f.After << " passed";
    if (a.Fired > 0) out << ": failed " << a.Fired;
    // What a fault that fired has not spent stays armed, unless dropped.
    if (a.Fired > 0 && a.Fired < f.Times && !a.Dropped)
      out << ", still armed for " << f.Times - a.Fired << " more";
    if (a.Dropped) out << (a.Fired > 0 ? ", then" : ":") << " dropped by fail clear";
    if (a.Dropped && a.DroppedAt > 0) out << " at line " << a.DroppedAt;
    out << "\n";
  };
  for (const bool fired : {true, false}) {
    out << (fired ? "\nStore faults that fired (fail steps):" : "\nStore faults armed that never fired:");
    bool any = false;
    for (const auto& a : m_Faults->List) any = any || (a.Fired > 0) == fired;
    out << (any ? "\n" : " none\n");
    for (const auto& a : m_Faults->List)
      if ((a.Fired > 0) == fired) print(a);
  }
}

}  // namespace sandbox
