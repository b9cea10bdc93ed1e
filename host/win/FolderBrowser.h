// The platform's folder-browse dialog: shown over an owner window, it starts
// in a folder, shows a prompt and answers the chosen folder, or an empty
// text when the user cancelled. Here no user sits at the screen: every
// showing is recorded and answered from a scripted queue; without an
// answer waiting, the user cancels.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/win/WindowManager.h"

namespace win {

class FolderBrowseDialog {
 public:
  // Error 429 when the component is not there (see FolderBrowsers).
  static std::unique_ptr<FolderBrowseDialog> Create();

  HWND Owner = 0;
  std::string StartFolder;
  std::string Prompt;

  // Shows the dialog modally and returns the chosen folder ("" cancelled).
  std::string Show();
};

// Test controls.
class FolderBrowsers {
 public:
  static FolderBrowsers& Instance();

  struct Shown {
    HWND owner;
    std::string startFolder;
    std::string prompt;
  };
  void QueueAnswer(std::string folder) { m_Answers.push_back(std::move(folder)); }
  // Without the component, creating a dialog fails.
  void SetAvailable(bool available) { m_Available = available; }
  bool Available() const { return m_Available; }
  const std::vector<Shown>& ShownDialogs() const { return m_Shown; }
  void Reset() {
    m_Answers.clear();
    m_Shown.clear();
    m_Available = true;
  }

 private:
  friend class FolderBrowseDialog;
  std::deque<std::string> m_Answers;
  std::vector<Shown> m_Shown;
  bool m_Available = true;
};

}  // namespace win
