#include "sandbox/SandboxProgram.h"

#include <filesystem>
#include <memory>

#include "host/com/Error.h"
#include "host/mapi/Session.h"
#include "host/office/SavedLayout.h"
#include "host/outlook/Application.h"
#include "host/registry/Registry.h"
#include "host/win/Clock.h"
#include "host/win/RealClock.h"
#include "sandbox/MailboxFileError.h"
#include "sandbox/MailboxJson.h"
#include "sandbox/MailboxSummary.h"

namespace sandbox::SandboxProgram {

namespace {

const char* kUsage =
    "usage: sandbox [--write FILE] [--registry FILE] MAILBOX.json\n"
    "  loads the mailbox file, prints what it holds and, with --write, writes the store back to FILE;\n"
    "  --registry FILE reads the registry from FILE (when it exists) and saves it back there at the end;\n"
    "  the mail client's saved command bars are kept beside the mailbox file, in MAILBOX.commandbars\n";

struct Options {
  std::string mailbox;
  std::string writeTo;
  std::string registry;
};

// False (with the message written) when the arguments are wrong.
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::ostream& err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--write" || a == "--registry") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "sandbox: " << a << " needs a file name\n" << kUsage;
        return false;
      }
      (a == "--write" ? o.writeTo : o.registry) = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      err << "sandbox: unknown option " << a << "\n" << kUsage;
      return false;
    } else if (o.mailbox.empty()) {
      o.mailbox = a;
    } else {
      err << "sandbox: one mailbox file only\n" << kUsage;
      return false;
    }
  }
  if (o.mailbox.empty()) {
    err << "sandbox: no mailbox file given\n" << kUsage;
    return false;
  }
  return true;
}

// The mail client keeps its command bars from one run to the next; here
// they live beside the mailbox file.
std::string CommandBarLayoutPath(const std::string& mailbox) {
  return std::filesystem::path(mailbox).replace_extension(".commandbars").string();
}

int RunWith(const Options& o, std::ostream& out, std::ostream& err) {
  win::SetClock(std::make_shared<win::RealClock>());
  auto& registry = reg::Registry::Instance();
  if (!o.registry.empty() && std::filesystem::exists(o.registry) && !registry.LoadFile(o.registry)) {
    err << "sandbox: " << o.registry << ": not a registry file\n";
    return 1;
  }
  const std::string layoutFile = CommandBarLayoutPath(o.mailbox);
  auto& layout = office::SavedLayout::Instance();
  layout.Reset();
  const bool hadLayout = std::filesystem::exists(layoutFile);
  if (hadLayout && !layout.LoadFile(layoutFile)) {
    err << "sandbox: " << layoutFile << ": not a command-bar layout file\n";
    return 1;
  }

  auto session = MailboxJson::LoadFile(o.mailbox);
  mapi::Session::SetCurrent(session);
  auto app = ol::Application::Create(session);
  out << "Mailbox file: " << o.mailbox << "\n";
  MailboxSummary::Print(app, out);

  if (!o.writeTo.empty()) {
    MailboxJson::SaveFile(*session, o.writeTo);
    out << "\nWritten back to " << o.writeTo << "\n";
  }
  if (!o.registry.empty() && !registry.SaveFile(o.registry)) {
    err << "sandbox: " << o.registry << ": the registry cannot be saved there\n";
    return 1;
  }
  // Only a mailbox that has command bars to keep gets the file.
  if ((hadLayout || !layout.Empty()) && !layout.SaveFile(layoutFile)) {
    err << "sandbox: " << layoutFile << ": the command bars cannot be saved there\n";
    return 1;
  }
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  Options o;
  if (!ParseArgs(args, o, err)) return 2;
  try {
    return RunWith(o, out, err);
  } catch (const MailboxFileError& e) {
    err << "sandbox: " << e.what() << "\n";
  } catch (const com::Error& e) {
    err << "sandbox: error " << e.Number() << ": " << e.Description() << "\n";
  } catch (const std::exception& e) {
    err << "sandbox: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace sandbox::SandboxProgram
