// The session runner's life (SessionRunner.h): the client's process as it
// starts, quits and restarts on the same store, with the libraries it loads
// and lets go, and the player that plays a script's steps, those of the
// modal dialogs among them. The other steps are in SessionSteps.cpp, the
// account in SessionAccount.cpp.
#include "sandbox/SessionRunner.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "errorlog/FaultbookProxy.h"
#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/forms/Form.h"
#include "host/forms/ListedRows.h"
#include "host/forms/ModalDriver.h"
#include "host/mapi/Session.h"
#include "host/outlook/Application.h"
#include "host/win/Clock.h"
#include "host/win/MessageBox.h"
#include "host/win/VirtualClock.h"
#include "sandbox/MailboxFileError.h"
#include "sandbox/MailboxSchema.h"
#include "support/TextLog.h"

namespace sandbox {

ol::AddinCatalogue InstalledAddins() {
  return ol::AddinCatalogue{PLH_DELIVERABLES_DIR, {{"Parleyhold.Connect", PARLEYHOLD_FILE}}};
}

namespace {

// The programs the machine has installed beside the deliverables, which
// add-ins create by ProgID: the keep-alive companion and the command-bar
// manager.
const char kKeepAliveLibrary[] = PLH_DELIVERABLES_DIR "/" PLHKEEPALIVE_FILE;
const char kQuillstandLibrary[] = PLH_DELIVERABLES_DIR "/" QUILLSTAND_FILE;
// The control library, whose options page the add-in creates by name.
const char kControlsLibrary[] = PLH_DELIVERABLES_DIR "/" PARLEYVIEW_FILE;

// The error in flight, as an error of the sandbox's own making. What a
// deliverable raises is an object of its library (its type, the code that
// destroys it), and a failure is kept until after the libraries are
// unloaded (a restart, the runner's end): a copy made here outlives them.
std::exception_ptr KeptFailure() {
  try {
    throw;
  } catch (const com::Error& e) {
    return std::make_exception_ptr(
        com::Error(e.Number(), e.Source(), e.Description(), e.HelpFile(), e.HelpContext()));
  } catch (const MailboxFileError& e) {
    return std::make_exception_ptr(MailboxFileError(e.what()));
  } catch (const std::exception& e) {
    return std::make_exception_ptr(std::runtime_error(e.what()));
  } catch (...) {
    return std::make_exception_ptr(std::runtime_error("an error of no known kind"));
  }
}

// The error-log server's object as the deliverables create it, which notes
// each record handed to it: the session's own.
class NotingLogger : public com::Object {
 public:
  NotingLogger(com::ObjectPtr logger, std::shared_ptr<ErrorLog::SentRecords> sent)
      : m_Logger(std::move(logger)), m_Sent(std::move(sent)) {}
  std::string TypeName() const override { return m_Logger->TypeName(); }
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    // The message is the second argument of either call.
    if (args.size() > 2 && std::holds_alternative<std::string>(args[1].value())) {
      if (com::IEquals(name, "LogError"))
        m_Sent->Note("ERROR", args[1].AsString());
      else if (com::IEquals(name, "LogMessage"))
        m_Sent->Note(args[2].AsBool() ? "WARNING" : "INFO", args[1].AsString());
    }
    return m_Logger->Invoke(name, args);
  }

 private:
  com::ObjectPtr m_Logger;
  std::shared_ptr<ErrorLog::SentRecords> m_Sent;
};

}  // namespace

void SessionRunner::NoteTheRecordsSent() {
  auto logger = com::FindClass(Faultbook::kClassID);
  if (!logger || (!m_Loggers.empty() && logger->registration == m_Loggers.back().second)) return;
  com::RegisterClass(
      logger->progId,
      [create = logger->factory, sent = m_Sent]() -> com::ObjectPtr {
        return std::make_shared<NotingLogger>(create(), sent);
      },
      logger->classId);
  m_Loggers.emplace_back(std::move(*logger), com::FindClass(Faultbook::kClassID)->registration);
}

void SessionRunner::PutBackTheLogger() {
  // The library whose class it is takes its own registration out of the
  // table as it unloads, and puts back what was there before: each noting
  // one that is still there gives way to what it wrapped.
  for (auto at = m_Loggers.rbegin(); at != m_Loggers.rend(); ++at)
    if (const auto now = com::FindClass(Faultbook::kClassID); now && now->registration == at->second)
      com::RestoreClass(at->first);
  m_Loggers.clear();
}

SessionRunner::SessionRunner(std::shared_ptr<mapi::Session> store, ol::AddinCatalogue catalogue,
                             com::Date start)
    : m_Store(std::move(store)),
      m_Catalogue(std::move(catalogue)),
      m_OldClock(win::GetClock()),
      m_SessionStart(start) {
  auto clock = std::make_shared<win::VirtualClock>();
  clock->SetNow(start);
  m_LastSteady = clock->SteadyMicros() +
                 com::Date::SecondsBetween(start, MailboxSchema::LastDate()) * std::int64_t{1000000};
  win::SetClock(clock);
  win::MessageBoxes::Instance().Reset();
  forms::ListedRows::Instance().Reset();
  mapi::Session::SetCurrent(m_Store);
  m_App = ol::Application::Create(m_Store);
}

SessionRunner::~SessionRunner() {
  try {
    Finish();
  } catch (...) {
    // Nobody is left to tell; the session is over either way.
  }
  m_App.reset();
  PutBackTheLogger();
  // The process ends: the next session loads every library afresh. One that
  // stays loaded is left so: the session is over, and nobody is left to tell.
  auto libraries = ClientLibraries();
  libraries.push_back(kKeepAliveLibrary);
  UnloadLibraries(libraries);
  win::SetClock(m_OldClock);
}

void SessionRunner::RequireRunning() const {
  if (!m_Started) throw std::runtime_error("the client has not started");
  if (m_Quit) throw std::runtime_error("the client has quit");
}

void SessionRunner::Start(const StartOptions& options) {
  if (m_Started) throw std::runtime_error("the client has started already");
  m_Started = true;
  if (!options.Version.empty()) m_App->SetVersion(options.Version);
  // The add-in's own settings say where its error database is, so its
  // library is loaded before it connects, as creating one of its classes
  // would load it; what the database held by then is not of this session.
  // The programs installed beside it are registered on the machine as a
  // server is: an add-in finds them by ProgID, or, when one is missing,
  // fails to create it as it would there. A library that cannot be loaded
  // is reported when its add-in connects.
  for (const auto& library : ClientLibraries()) {
    std::string ignored;
    ol::LoadAddinLibrary(library, ignored);
  }
  std::string ignored;
  ol::LoadAddinLibrary(kKeepAliveLibrary, ignored);
  NoteTheRecordsSent();
  // A restarted client's records are of the session too.
  if (m_EarlierAddins.empty()) {
    try {
      m_LogBaseline = ErrorLog::LastID(ErrorLog::DatabasePath());
    } catch (...) {
      m_LogBaseline = 0;  // an unreadable database shows as such in the account
    }
    m_TextLog = TextLog::Path();
    m_TextLogBaseline = ErrorLog::TextLogBlocks(m_TextLog);
  }
  m_App->SimulateStartup(m_Catalogue, options.ConnectMode, options.WithWindow);
}

void SessionRunner::Play(const Script& script, const std::function<void(const ScriptStep&)>& announce) {
  SessionScript::CheckClock(script, win::Now());
  SessionScript::CheckFolders(script, *m_Store);
  m_Script = &script;
  m_NextStep = 0;
  m_Announce = announce;
  m_FailedStep = nullptr;
  m_Failure = nullptr;
  m_RefusalsSeen = win::MessageBoxes::Instance().Refused().size();  // those before are not of this play
  // Each modal dialog is played by the steps that come while it is shown.
  auto& driver = forms::ModalDriver::Instance();
  driver.SetPlayer([this](forms::Form& dialog) { PlayWhile([&dialog] { return dialog.Visible(); }); });
  struct NoPlayer {
    ~NoPlayer() { forms::ModalDriver::Instance().SetPlayer(nullptr); }
  } noPlayer;
  PlayWhile([] { return true; });
  m_Script = nullptr;
  if (m_Failure) throw StepFailed(*m_FailedStep, m_Failure);
}

void SessionRunner::PlayWhile(const std::function<bool()>& shown) {
  while (!m_Failure && m_NextStep < m_Script->size() && shown()) {
    const ScriptStep& step = (*m_Script)[m_NextStep++];
    if (m_Announce) m_Announce(step);
    // Steps played inside a dialog's step are its own while they play.
    const ScriptStep* const around = std::exchange(m_Playing, &step);
    try {
      step.Run(*this);
      m_Playing = around;
    } catch (...) {
      m_Playing = around;
      // Only the first failure counts: the step that opened a failed step's
      // dialog may fail in its turn as the dialog is closed under it.
      if (!m_Failure) {
        m_Failure = KeptFailure();
        m_FailedStep = &step;
      }
    }
    // An answer that came to a box without its button fails the step that
    // gave it (this one when none of the script did).
    const auto& refused = win::MessageBoxes::Instance().Refused();
    for (; m_RefusalsSeen < refused.size(); ++m_RefusalsSeen) {
      if (m_Failure) continue;
      const auto& refusal = refused[m_RefusalsSeen];
      const auto given = std::find_if(m_Script->begin(), m_Script->end(),
                                      [&](const ScriptStep& s) { return s.Line == refusal.answer.from; });
      const auto& box = win::MessageBoxes::Instance().Shown()[refusal.box];
      std::string buttons;
      for (const auto button : win::BoxButtons(box.style))
        buttons += (buttons.empty() ? "" : ", ") + ButtonName(button);
      m_FailedStep = given == m_Script->end() ? &step : &*given;
      m_Failure = std::make_exception_ptr(std::runtime_error("the box [" + box.title + "] has no button " +
                                                             ButtonName(refusal.answer.button) + ", only " +
                                                             buttons));
    }
  }
}

void SessionRunner::RequireTheClient(const char* cannot) const {
  RequireRunning();
  RequireNothingInFront(cannot, true);
}

void SessionRunner::RequireNothingInFront(const char* cannot, bool optionsDialogToo) const {
  std::string inFront;
  if (const auto* dialog = forms::Form::ModalForm())
    inFront = "\"" + dialog->Caption() + "\"";
  else if (optionsDialogToo && m_App->OptionsDialogShown())
    inFront = "the Options dialog";
  if (!inFront.empty())
    throw std::runtime_error(inFront + " is in front, and the client cannot " + cannot + " behind it");
}

void SessionRunner::Quit() {
  // The client's windows wait behind the box or dialog, and so does its
  // Quit: no client quits before the window in front of it has closed.
  RequireTheClient("quit");
  CloseClient();
}

void SessionRunner::CloseClient() {
  NoteAddressCaches();
  m_Quit = true;
  m_App->SimulateExit();
  RunUntilIdle();
}

std::vector<std::string> SessionRunner::ClientLibraries() const {
  std::vector<std::string> libraries;
  for (const auto& [progId, file] : m_Catalogue.Libraries)
    libraries.push_back(m_Catalogue.LibraryFor(progId));
  libraries.push_back(kQuillstandLibrary);
  libraries.push_back(kControlsLibrary);
  return libraries;
}

std::string SessionRunner::UnloadLibraries(const std::vector<std::string>& libraries) {
  // In order: the add-ins first, which may still hold objects of the
  // programs they created, then those programs.
  std::string stayed;
  for (const auto& library : libraries) {
    std::string why;
    if (!ol::UnloadAddinLibrary(library, why) && why != "it is not loaded")
      stayed += (stayed.empty() ? "" : "; ") + ("the library " + library + " cannot be unloaded: " + why);
  }
  return stayed;
}

void SessionRunner::Restart(const StartOptions& options) {
  // A client cannot restart behind a window that waits for its user: the
  // code that shows it, in a library the restart would unload, is running.
  RequireTheClient("restart");
  CloseClient();
  std::ostringstream addins;
  PrintAddins(addins);
  m_EarlierAddins.push_back("\nAdd-ins until the restart at " + win::Now().ToIso() + ":" + addins.str());
  // A new process: the client's libraries are loaded afresh, nothing of
  // their module state lives on. The keep-alive companion is a program of
  // its own, which the client's restart leaves alone.
  m_App.reset();
  PutBackTheLogger();
  if (const auto stayed = UnloadLibraries(ClientLibraries()); !stayed.empty())
    throw std::runtime_error(stayed);
  m_App = ol::Application::Create(m_Store);
  m_Started = m_Quit = false;
  Start(options);
}

void SessionRunner::Finish() {
  // The end of the session closes what is still open, as the client's own
  // end does (the Options dialog among it).
  if (Running()) CloseClient();
}

}  // namespace sandbox
