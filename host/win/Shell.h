// The shell: performing a verb ("Open") on a file with the program its type
// is associated with, and starting a program by its path. Nothing is run
// here: every request is recorded, and the answer is the one a test queued,
// else what the shell would say of the file (2, file not found, for a
// missing one; success otherwise).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/win/WindowManager.h"

namespace win {

enum ShowWindowConstants : std::int32_t { SW_HIDE = 0, SW_SHOWNORMAL = 1 };
// The window style of a started program: normal, with the focus.
inline constexpr std::int32_t vbNormalFocus = 1;

// The desktop's window, the parent of a window that has no other.
HWND GetDesktopWindow();

// A result above 32 is success; 32 or less is the failure's code (2 file
// not found, 3 path not found, 5 access denied, 31 no association...).
std::intptr_t ShellExecute(HWND Parent, const std::string& Operation, const std::string& File,
                           const std::string& Parameters, const std::string& Directory, std::int32_t ShowCmd);

// Starts the program at the path as it is, with no command line read into
// it; the run time's error 53 when there is no such file, or the queued
// failure's number. Returns the new process's id.
std::int32_t StartProgram(const std::string& Path, std::int32_t WindowStyle);

// Test controls.
class Shell {
 public:
  static Shell& Instance();

  struct Request {
    std::string Operation;  // the verb; empty for a program started by path
    std::string File;
    std::string Parameters;
    std::string Directory;
    std::int32_t Show = 0;
    HWND Parent = 0;
  };
  // Every request, answered or failed, in order.
  const std::vector<Request>& Requests() const { return m_Requests; }
  // The answer of the next request: a ShellExecute result, or for
  // StartProgram an error number (0: started).
  void QueueAnswer(std::int32_t answer) { m_Answers.push_back(answer); }
  void Reset() {
    m_Requests.clear();
    m_Answers.clear();
  }

 private:
  friend std::intptr_t ShellExecute(HWND, const std::string&, const std::string&, const std::string&,
                                    const std::string&, std::int32_t);
  friend std::int32_t StartProgram(const std::string&, std::int32_t);
  // The queued answer, else the fallback.
  std::int32_t Answer(std::int32_t fallback);

  std::vector<Request> m_Requests;
  std::deque<std::int32_t> m_Answers;
  std::int32_t m_NextProcessId = 4100;
};

}  // namespace win
