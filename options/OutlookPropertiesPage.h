// The options page: the control the add-in adds to the mail client's
// Options dialog. It edits a working copy of the add-in's settings (a fresh
// settings object read when the page binds); nothing reaches the add-in
// until the dialog calls Apply, which hands the copy over through the
// application object. While the page is bound the add-in's job queue is
// paused, so that no job works with settings being edited.
//
// Three sections: the tracked contacts with the folderset grid and its
// Add, Change and Remove buttons; the tracking options; and the general
// buttons (Advanced, About, Restore Dialogs, Documentation). A footer says
// whose settings a change affects, or why none can be made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/OptionsSection.h"
#include "host/com/Object.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Grid.h"
#include "host/forms/Label.h"
#include "host/forms/UserControl.h"
#include "host/outlook/PropertyPage.h"
#include "options/Openers.h"
#include "options/Settings.h"

namespace options {

class OutlookPropertiesPage : public forms::UserControl, public IOptionsPage {
 public:
  explicit OutlookPropertiesPage(forms::Container& Parent, std::string Name = "OutlookPropertiesPage");

  // The application object the page is bound to, reached by name.
  const com::ObjectPtr& Addin() const { return m_Addin; }
  void SetAddin(com::ObjectPtr AddinApp) { m_Addin = std::move(AddinApp); }
  // The working copy every dialog of the page reads and writes.
  const Settings& RegSettings() const { return m_RegSettings; }
  void SetRegSettings(Settings New) { m_RegSettings = std::move(New); }

  bool SearchAllOnClose() const override { return m_SearchAllOnClose; }
  void SetSearchAllOnClose(bool value) override { m_SearchAllOnClose = value; }
  bool SearchAll_StopWhenFound() const override { return m_SearchAll_StopWhenFound; }
  void SetSearchAll_StopWhenFound(bool value) override { m_SearchAll_StopWhenFound = value; }

  // Binds the page: pauses the add-in's queue (unless re-initialising),
  // reads a fresh working copy, fills the grid and decides the read-only
  // state and the footer. Errors go to the caller; a queue this call paused
  // is resumed first, so a page that never joins the dialog does not keep
  // the add-in from working.
  void Initialize(const com::ObjectPtr& AddinApp, bool Reinitialize = false);
  // The client's property-page interface. Apply reports its own errors.
  void GetPageInfo(std::string& HelpFile, std::int32_t& HelpContext) const;
  bool Dirty() const { return m_Dirty; }
  void PropertyPage_Apply();
  // The tab caption.
  std::string Name() const;
  // The page changed: the client is told, so that it offers Apply.
  void SetDirty() override;

  // The container the client placed the page in; none once it is gone.
  void SetPageSite(ol::PropertyPageSite* Site) { m_Site = Site; }

  // The folderset grid.
  void FillGrid();
  void ShowFoldersetRow(std::int16_t i);
  void gd_RowColChange();

  OptionsSection opsTrackedContacts{*this, "opsTrackedContacts"};
  forms::Label lblTrackedContacts{*this, "lblTrackedContacts"};
  forms::Grid gd{*this, "gd"};
  forms::CommandButton cmdRemove{*this, "cmdRemove"};
  forms::CommandButton cmdChange{*this, "cmdChange"};
  forms::CommandButton cmdAdd{*this, "cmdAdd"};
  OptionsSection opsTrackingOptions{*this, "opsTrackingOptions"};
  forms::Label lblTrackingOptions{*this, "lblTrackingOptions"};
  forms::CommandButton cmdTracking{*this, "cmdTracking"};
  OptionsSection opsOther{*this, "opsOther"};
  forms::CommandButton cmdAdvanced{*this, "cmdAdvanced"};
  forms::CommandButton cmdAbout{*this, "cmdAbout"};
  forms::CommandButton cmdRestoreDialogs{*this, "cmdRestoreDialogs"};
  forms::CommandButton cmdHelp{*this, "cmdHelp"};
  forms::Label lblFooter{*this, "lblFooter"};
  forms::CommandButton cmdIDEApply{*this, "cmdIDEApply"};

 protected:
  void UserControl_Initialize() override;
  void UserControl_Hide() override;
  void UserControl_KeyDown(std::int16_t* KeyCode, std::int16_t Shift) override;

 private:
  void Unbind();
  void RefreshAll();
  // The add-in's queue paused or resumed, through the application object.
  static void PauseJobQueue(const com::ObjectPtr& AddinApp, bool State);
  com::ObjectPtr Utils() const;
  void ShowReadOnlyState(bool ReadOnly);
  void ShowFooter(bool ReadOnly);
  void OpenDocument(const std::string& Path);
  std::string HelpFilePath() const;
  // Opens the folderset editor on folderset i (a new one past the last when
  // not Edit), modally and without an owner; true when it was closed with
  // its changes kept.
  bool EditFolderset(std::int16_t i, bool Edit);

  void cmdAbout_Click();
  void cmdAdvanced_Click();
  void cmdHelp_Click();
  void cmdRestoreDialogs_Click();
  void cmdTracking_Click();
  void cmdIDEApply_Click();
  void gd_SelChange();
  void gd_GotFocus();
  void gd_LostFocus();
  void gd_DblClick();
  void cmdAdd_Click();
  void cmdChange_Click();
  void cmdRemove_Click();
  // The button Enter presses in the grid: Add on an empty row, else Change.
  forms::CommandButton& GridDefaultButton();

  com::ObjectPtr m_Addin;
  Settings m_RegSettings;
  bool m_SearchAllOnClose = false;
  bool m_SearchAll_StopWhenFound = false;
  bool m_Dirty = false;
  ol::PropertyPageSite* m_Site = nullptr;
  std::vector<com::Subscription> m_Sinks;
};

// The page as the add-in creates it by its class name and the client's
// Options dialog holds it: the page control in the window the dialog shows
// it in, answering the client's property-page interface and, for the
// add-in, its members by name.
class OutlookPropertiesPageObject : public ol::PropertyPage {
 public:
  OutlookPropertiesPageObject();
  ~OutlookPropertiesPageObject() override;
  std::string TypeName() const override { return "OutlookPropertiesPage"; }

  OutlookPropertiesPage& Page();
  forms::Form& Window();

  void GetPageInfo(std::string& HelpFile, std::int32_t& HelpContext) override;
  bool Dirty() override;
  void Apply() override;
  void SetPageSite(ol::PropertyPageSite* Site) override;
  void ShowPage() override;
  void HidePage() override;

  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  class PageWindow;
  std::shared_ptr<PageWindow> m_Window;
};

// Enters "Parleyview.OutlookPropertiesPage" in the class table; the control
// library does it as it loads.
void RegisterOutlookPropertiesPage();

}  // namespace options
