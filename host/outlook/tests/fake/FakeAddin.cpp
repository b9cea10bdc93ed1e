// A test-only add-in. Its library enters "Fake.Connect" in the class table
// when it is loaded, as an add-in's library does. The connection object
// notes each call of the client, with what it sees of the client then, and
// the client events it listens to (the explorers' Close and the
// application's Quit), in one journal that "Fake.Journal" reads:
//   Calls       the journal, one entry a line
//   Clear       empties it
//   FailIn NAME the named member of the contract raises error 5 from now on
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Error.h"
#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/outlook/Application.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/IDTExtensibility2.h"

namespace {

struct Journal {
  std::vector<std::string> calls;
  std::string failIn;
};

Journal& TheJournal() {
  static Journal j;
  return j;
}

class FakeConnect : public com::Object, public ol::IDTExtensibility2 {
 public:
  std::string TypeName() const override { return "Connect"; }

  void OnConnection(const com::ObjectPtr& Application, std::int32_t ConnectMode,
                    const com::ObjectPtr& AddInInst, com::Args&) override {
    m_App = std::dynamic_pointer_cast<ol::Application>(Application);
    Note("OnConnection mode=" + std::to_string(ConnectMode) +
         " progid=" + com::CallByName(AddInInst, "ProgID").AsString() + Windows());
    if (!m_App) return;
    m_Sinks.push_back(m_App->Quit.Subscribe([] { TheJournal().calls.push_back("Application.Quit"); }));
    for (std::int32_t i = 1; i <= m_App->Explorers()->Count(); ++i) Watch(m_App->Explorers()->Item(i));
    m_Sinks.push_back(m_App->Explorers()->NewExplorer.Subscribe(
        [this](const std::shared_ptr<ol::Explorer>& e) { Watch(e); }));
  }
  void OnDisconnection(std::int32_t RemoveMode, com::Args&) override {
    m_Sinks.clear();
    m_App.reset();
    Note("OnDisconnection mode=" + std::to_string(RemoveMode));
  }
  void OnAddInsUpdate(com::Args&) override { Note("OnAddInsUpdate"); }
  void OnStartupComplete(com::Args&) override { Note("OnStartupComplete" + Windows()); }
  void OnBeginShutdown(com::Args&) override { Note("OnBeginShutdown"); }

 private:
  void Note(const std::string& call) {
    TheJournal().calls.push_back(call);
    const std::string member = call.substr(0, call.find(' '));
    if (com::IEquals(member, TheJournal().failIn))
      com::Raise(com::errInvalidCall, "Connect", "Failing as told");
  }
  std::string Windows() const {
    if (!m_App) return {};
    return " explorers=" + std::to_string(m_App->Explorers()->Count());
  }
  void Watch(const std::shared_ptr<ol::Explorer>& e) {
    m_Sinks.push_back(
        e->CloseEvent.Subscribe([this] { TheJournal().calls.push_back("Explorer.Close" + Windows()); }));
  }

  std::shared_ptr<ol::Application> m_App;
  std::vector<com::Subscription> m_Sinks;
};

class FakeJournal : public com::Object {
 public:
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    auto& j = TheJournal();
    if (com::IEquals(name, "Calls")) {
      std::string text;
      for (const auto& c : j.calls) text += c + "\n";
      return text;
    }
    if (com::IEquals(name, "Clear")) {
      j = Journal{};
      return {};
    }
    if (com::IEquals(name, "FailIn") && args.size() == 1) {
      j.failIn = args[0].AsString();
      return {};
    }
    return com::Object::Invoke(name, args);
  }
};

__attribute__((constructor)) void OnLoad() {
  com::RegisterClass("Fake.Connect", [] { return std::make_shared<FakeConnect>(); });
  com::RegisterClass("Fake.Journal", [] { return std::make_shared<FakeJournal>(); });
}

}  // namespace
