// An explorer window: a folder, the selected items, command bars. Closing
// takes it out of the application's explorers before its Close event is
// raised, so a handler counts only the windows that stay open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/office/CommandBars.h"

namespace ol {

class Application;
class MAPIFolder;
class Selection;
class Item;

class Explorer : public com::Object {
 public:
  Explorer(std::weak_ptr<Application> app, std::shared_ptr<MAPIFolder> folder);
  std::string TypeName() const override { return "Explorer"; }

  std::shared_ptr<MAPIFolder> CurrentFolder() const { return m_Folder; }
  // Shows another folder: the selection empties and FolderSwitch is raised.
  void SetCurrentFolder(const std::shared_ptr<MAPIFolder>& folder);
  std::shared_ptr<ol::Selection> Selection() const;
  // The window's command bars; office::Op::GetCommandBars can make this fail.
  std::shared_ptr<office::CommandBars> CommandBars();
  std::int32_t WindowState() const { return m_WindowState; }
  void SetWindowState(std::int32_t state) { m_WindowState = state; }
  std::string Caption() const;
  bool IsOpen() const { return m_Open; }
  std::int32_t HWnd() const { return m_HWnd; }

  // Shows the window and makes it the active one (Activate).
  void Display();
  void Close();

  com::Event<> Activate;
  com::Event<> FolderSwitch;
  com::Event<> SelectionChange;
  com::Event<> CloseEvent;

  // Test control: the user selects these items (SelectionChange).
  void SetSelection(std::vector<std::shared_ptr<Item>> items);

  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Used by the explorers as the window opens: it gets its command bars.
  void AttachCommandBars();

 private:
  std::weak_ptr<Application> m_App;
  std::shared_ptr<MAPIFolder> m_Folder;
  std::vector<std::shared_ptr<Item>> m_Selection;
  std::shared_ptr<office::CommandBars> m_CommandBars;
  std::int32_t m_WindowState = 0;
  std::int32_t m_HWnd;
  bool m_Open = true;
};

}  // namespace ol
