// The folderset editor: the tracked contact folder of one folderset with its
// journal folder and optional separate e-mail folder, chosen with the mail
// client's folder picker. Its shared folders and flags are edited in the
// shared folders dialog, which writes them into the public variables below.
// OK writes the whole folderset into the working settings at its index (a
// new one at the end); nothing is saved before the page is applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/OptionsSection.h"
#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"
#include "host/forms/TextBox.h"
#include "options/FolderPicker.h"
#include "options/FoldersetTable.h"
#include "options/Settings.h"

namespace options {

class frmEditFolderset : public forms::Form {
 public:
  frmEditFolderset();

  // Parleyhold is the add-in's application object; theRegIndex the
  // folderset's position (FoldersetCount + 1 for a new one); theModeEdit
  // true to change the folderset there. In add mode an error goes to the
  // caller; in edit mode a folder that cannot be opened leaves its box empty.
  void Initialize(const com::ObjectPtr& Parleyhold, const Settings& theRegSettings, std::int16_t theRegIndex,
                  bool theModeEdit);
  // True after Cancel or the close box, false after OK.
  bool Cancelled() const { return m_Cancelled; }
  // OK needs valid folders and writable settings; Shared Folders a contact folder.
  void UpdateButtons();

  // The shared folders ("" for none) and the flag bits (1 log routed items,
  // 2 leave a personal copy), as loaded or as the shared folders dialog set them.
  std::string SharedCalEntryID, SharedCalStoreID;
  std::string SharedJournEntryID, SharedJournStoreID;
  std::string SharedTaskEntryID, SharedTaskStoreID;
  std::int32_t FLAGS = 0;

  OptionsSection opsContacts{*this, "opsContacts"};
  forms::Label lblHelpContact{*this, "lblHelpContact"};
  forms::TextBox txtContact{*this, "txtContact"};
  forms::CommandButton cmdSelContact{*this, "cmdSelContact"};
  OptionsSection opsAssoc{*this, "opsAssoc"};
  forms::Label lblHelpAssoc{*this, "lblHelpAssoc"};
  forms::Label lblPublicJourn{*this, "lblPublicJourn"};
  forms::TextBox txtJourn{*this, "txtJourn"};
  forms::CommandButton cmdSelJourn{*this, "cmdSelJourn"};
  forms::CheckBox chkEmail{*this, "chkEmail"};
  forms::TextBox txtEmail{*this, "txtEmail"};
  forms::CommandButton cmdSelEmail{*this, "cmdSelEmail"};
  forms::CommandButton cmdShared{*this, "cmdShared"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};

 protected:
  void Form_Load() override;
  void Form_QueryUnload(std::int16_t* Cancel, std::int16_t UnloadMode) override;

 private:
  void cmdSelContact_Click();
  void cmdSelJourn_Click();
  void cmdSelEmail_Click();
  void chkEmail_Click();
  void cmdShared_Click();
  void cmdOk_Click();
  void cmdCancel_Click();

  bool pFoldersValid() const;
  bool pContactFolderInUse(const std::string& EntryID, const std::string& StoreID) const;
  bool HasWriteAccess() const { return m_RegSettings && m_RegSettings.HasWriteAccess(); }
  // Ends the dialog either way: hidden, references dropped.
  void Close(bool Cancelled);

  com::ObjectPtr m_Parleyhold;
  Settings m_RegSettings;
  std::int16_t m_theRegIndex = 0;
  bool m_theModeEdit = false;
  bool m_Cancelled = false;
  // The contact, journal and e-mail folders as loaded or picked; the shared
  // folders and flags live in the public variables.
  Folderset m_Folderset;

  std::vector<com::Subscription> m_Subscriptions;
};

}  // namespace options
