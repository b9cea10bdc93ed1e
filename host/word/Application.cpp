#include "host/word/Application.h"

#include <algorithm>

#include "host/word/Document.h"
#include "host/word/Documents.h"

namespace word {

namespace {

// Every word processor started in this process, and those the user has, which
// stay running without anybody holding them.
struct Started {
  std::vector<std::weak_ptr<Application>> All;
  std::vector<std::shared_ptr<Application>> Shown;
};
Started& Apps() {
  static Started started;
  return started;
}

const bool g_Registered = [] {
  com::RegisterClass("Word.Application", [] { return Application::Create(); });
  return true;
}();

}  // namespace

std::shared_ptr<Application> Application::Create() {
  auto app = std::shared_ptr<Application>(new Application());
  app->m_Documents = std::make_shared<word::Documents>(app);
  auto& all = Apps().All;
  std::erase_if(all, [](const std::weak_ptr<Application>& a) { return a.expired(); });
  all.push_back(app);
  return app;
}

void Application::SetVisible(bool value) {
  m_Visible = value;
  auto& shown = Apps().Shown;
  auto self = std::static_pointer_cast<Application>(shared_from_this());
  std::erase(shown, self);
  if (value && !m_Ended) shown.push_back(self);
}

void Application::Quit() {
  auto self = std::static_pointer_cast<Application>(shared_from_this());
  while (m_Documents->Count() > 0) m_Documents->Item(1)->Close(false);
  m_Ended = true;
  std::erase(Apps().Shown, self);
}

std::vector<std::shared_ptr<Application>> Application::Running() {
  std::vector<std::shared_ptr<Application>> running;
  for (const auto& a : Apps().All)
    if (auto app = a.lock(); app && !app->m_Ended) running.push_back(app);
  return running;
}

void Application::QuitAll() {
  for (const auto& app : Running()) app->Quit();
  Apps().All.clear();
}

}  // namespace word
