/*
 * Records shell requests in the Shell singleton and answers each from its queue of test answers.
 * Without a queued answer, the reply depends on whether the named file exists. ShellExecute
 * returns the answer as its result. StartProgram treats it as an error number, raising when it is
 * nonzero and otherwise handing out increasing process ids.
 */
#include "host/win/Shell.h"

#include "host/com/Error.h"
#include "host/win/Files.h"

namespace win {

namespace {
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kShellSuccess = 42;
constexpr std::int32_t kDesktop = 0x10010;
}  // namespace

HWND GetDesktopWindow() {
  return kDesktop;
}

Shell& Shell::Instance() {
  static Shell shell;
  return shell;
}

std::int32_t Shell::Answer(std::int32_t fallback) {
  if (m_Answers.empty()) return fallback;
  const std::int32_t answer = m_Answers.front();
  m_Answers.pop_front();
  return answer;
}

std::intptr_t ShellExecute(HWND Parent, const std::string& Operation, const std::string& File,
                           const std::string& Parameters, const std::string& Directory,
                           std::int32_t ShowCmd) {
  auto& shell = Shell::Instance();
  shell.m_Requests.push_back({Operation, File, Parameters, Directory, ShowCmd, Parent});
  // The request is recorded before answering, so a refused call is still listed.
  return shell.Answer(FileExists(File) ? kShellSuccess : kFileNotFound);
}

std::int32_t StartProgram(const std::string& Path, std::int32_t WindowStyle) {
  auto& shell = Shell::Instance();
  shell.m_Requests.push_back({"", Path, "", "", WindowStyle, 0});
  const std::int32_t failure = shell.Answer(FileExists(Path) ? 0 : com::errFileNotFound);
  // A queued answer overrides the file check: a queued 0 starts even a missing path, a queued 53
  // fails an existing one.
  if (failure) com::Raise(failure);
  return shell.m_NextProcessId++;
}

}  // namespace win
