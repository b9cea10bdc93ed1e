// An inspector window showing one item. Closing takes it out of the
// application's inspectors before its Close event is raised; then a window
// that was shown is hidden (window message 24 with wParam 0 to its hooks). Its
// window handle is read through GetWindow, as through the window interface of
// the real window; tests can make that fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/office/CommandBars.h"

namespace ol {

class Application;
class Item;

class Inspector : public com::Object {
 public:
  Inspector(std::weak_ptr<Application> app, std::shared_ptr<Item> item);
  std::string TypeName() const override { return "Inspector"; }

  std::shared_ptr<Item> CurrentItem() const { return m_Item; }
  // The window's command bars; office::Op::GetCommandBars can make this fail.
  std::shared_ptr<office::CommandBars> CommandBars();
  std::int32_t WindowState() const { return m_WindowState; }
  void SetWindowState(std::int32_t state) { m_WindowState = state; }
  std::string Caption() const;
  bool IsOpen() const { return m_Open; }

  // Shows the window and makes it the active one (Activate).
  void Display();
  // Closes the item (its Close event may cancel; then nothing closes), then
  // the window.
  void Close(std::int32_t saveMode);
  // The window handle; mapi::errFail when the window cannot be reached.
  std::int32_t GetWindow() const;

  com::Event<> Activate;
  com::Event<> CloseEvent;

  // Test controls: the window handle cannot be had, or is the value given (0 included).
  void SetWindowUnavailable(bool unavailable) { m_WindowUnavailable = unavailable; }
  void SetWindowHandle(std::int32_t hWnd) { m_HWnd = hWnd; }
  // Test control: the window now shows another item, as when the user moves
  // on to the next one, or none, as when its item has gone away.
  void SimulateCurrentItem(std::shared_ptr<Item> item) { m_Item = std::move(item); }

  // Closes the window only (the item has closed already).
  void CloseWindow();
  // Used by the inspectors as the window opens: it gets its command bars.
  void AttachCommandBars();

  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  std::weak_ptr<Application> m_App;
  std::shared_ptr<Item> m_Item;
  std::shared_ptr<office::CommandBars> m_CommandBars;
  std::int32_t m_WindowState = 2;
  std::int32_t m_HWnd;
  bool m_WindowUnavailable = false;
  bool m_Shown = false;
  bool m_Open = true;
};

}  // namespace ol
