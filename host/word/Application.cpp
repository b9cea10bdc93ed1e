/*
 * Keeps every started word processor in a static list until it quits, so one nobody holds still
 * runs. Create makes the application, gives it its document list and adds it to that list; Quit
 * closes every document unsaved and takes it out.
 */
#include "host/word/Application.h"

#include <algorithm>

#include "host/word/Document.h"
#include "host/word/Documents.h"

namespace word {

namespace {

// The word processors that have not ended: each runs on without anybody
// holding it, until it quits.
std::vector<std::shared_ptr<Application>>& Started() {
  static std::vector<std::shared_ptr<Application>> started;
  return started;
}

// Registration runs during static initialisation, before any code asks for the class by name.
const bool g_Registered = [] {
  com::RegisterClass("Word.Application", [] { return Application::Create(); });
  return true;
}();

}  // namespace

std::shared_ptr<Application> Application::Create() {
  auto app = std::shared_ptr<Application>(new Application());
  // The list gets the application's owner pointer, so this step must come after the application is
  // owned by a shared_ptr.
  app->m_Documents = std::make_shared<word::Documents>(app);
  Started().push_back(app);
  return app;
}

void Application::Quit() {
  // The list may hold the last reference; self keeps the application alive until Quit returns.
  auto self = std::static_pointer_cast<Application>(shared_from_this());
  while (m_Documents->Count() > 0) m_Documents->Item(1)->Close(false);
  std::erase(Started(), self);
}

std::vector<std::shared_ptr<Application>> Application::Running() {
  return Started();
}

void Application::QuitAll() {
  // Running returns a copy, so Quit erasing from the list does not disturb this loop.
  for (const auto& app : Running()) app->Quit();
}

}  // namespace word
