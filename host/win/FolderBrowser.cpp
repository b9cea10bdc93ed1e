/*
 * Serves folder-browse dialogs from one shared FolderBrowsers record: Create checks its
 * availability flag, and Show logs each showing and uses up queued answers first in, first out.
 */
#include "host/win/FolderBrowser.h"

#include "host/com/Error.h"

namespace win {

FolderBrowsers& FolderBrowsers::Instance() {
  static FolderBrowsers browsers;
  return browsers;
}

std::unique_ptr<FolderBrowseDialog> FolderBrowseDialog::Create() {
  if (!FolderBrowsers::Instance().Available())
    com::Raise(com::errCantCreateObject, "FolderBrowseDialog",
               "The folder-browse component is not installed.");
  return std::make_unique<FolderBrowseDialog>();
}

std::string FolderBrowseDialog::Show() {
  auto& browsers = FolderBrowsers::Instance();
  browsers.m_Shown.push_back(FolderBrowsers::Shown{Owner, StartFolder, Prompt});
  // Recording comes before this check, so a cancelled showing is still listed.
  if (browsers.m_Answers.empty()) return {};
  std::string answer = std::move(browsers.m_Answers.front());
  browsers.m_Answers.pop_front();
  return answer;
}

}  // namespace win
