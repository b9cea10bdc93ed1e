#include "commandbars/bar.h"

#include "commandbars/DeckWarden.h"
#include "commandbars/LocalUtils.h"
#include "host/com/Error.h"
#include "host/office/CommandBars.h"
#include "support/modErrorHandling.h"

void bar::Initialize(const std::shared_ptr<DeckWarden>& theManager, const std::string& theName,
                     std::int32_t theWindowClass) {
  const std::string key = LocalUtils::SpecKey(theName, theWindowClass);
  if (IsDeclared(*theManager, key))
    com::Raise(com::errDuplicateKey, "DeckWarden", "CommandBar '" + theName + "' already set up");
  m_Name = theName;
  m_WindowClass = theWindowClass;
  Enter(theManager, key);
}

com::Collection<com::ObjectPtr>& bar::Registry(DeckWarden& manager) const {
  return manager.Bars();
}

void bar::Create() {
  // Every window gets its bar even when one fails; the first error is raised
  // once all have been tried.
  LocalUtils::FirstError failed;
  for (const auto& window : Manager()->GetMatchingWindows(m_WindowClass, -1))
    failed.Run([&] { CreateOn(window); });
  failed.Raise();
}

void bar::CreateOn(const com::ObjectPtr& Window) {
  auto bars = Manager()->GetCommandBars(Window);
  // A custom bar of this name, left by an earlier installation or an earlier
  // run, goes first.
  DeleteFrom(Window);
  std::shared_ptr<office::CommandBar> theBar;
  // Only a built-in bar of this name is left to be found.
  IgnoreErrors("bar.CreateOn", [&] { theBar = bars->Item(m_Name); });
  if (!theBar) theBar = bars->Add(m_Name, std::nullopt, false, Manager()->Temporary());
  Manager()->RaiseBarCreated(theBar);
}

void bar::DeleteFrom(const com::ObjectPtr& Window) {
  // A window without the bar has nothing to delete.
  IgnoreErrors("bar.DeleteFrom", [&] {
    auto theBar = Manager()->GetCommandBars(Window)->Item(m_Name);
    if (!theBar->BuiltIn()) theBar->Delete();
  });
}

void bar::Delete() {
  for (const auto& window : Manager()->GetMatchingWindows(m_WindowClass, -1)) DeleteFrom(window);
}

void bar::WindowSwitch(const com::ObjectPtr& ActiveWindow) {
  if (!Manager()->WindowMatches(ActiveWindow, m_WindowClass, -1)) return;
  std::shared_ptr<office::CommandBar> theBar;
  // A window may come to the front before its bar is made (the staging
  // windows of Install do): it has no bar to update.
  IgnoreErrors("bar.WindowSwitch", [&] { theBar = Manager()->GetCommandBars(ActiveWindow)->Item(m_Name); });
  if (theBar) Manager()->RaiseUpdateBar(theBar);
}
