// The shared folders of one folderset, opened from the folderset editor:
// the public calendar, journal and task list that new items for the
// folderset's contacts are routed to, and whether routed items are logged
// (flag bit 1) and leave a copy in the creator's own folder (flag bit 2).
// It starts from the editor's variables and writes them back on OK; the
// settings are changed only by the editor's own OK.
#pragma once

#include <array>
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

namespace options {

class frmEditFolderset;

class frmSharedFolders : public forms::Form {
 public:
  frmSharedFolders();

  // The caption is the contact folder's name. A stored shared folder that
  // no longer opens shows as "(not found)", so that it can be cleared.
  void Initialize(const com::ObjectPtr& Parleyhold, frmEditFolderset& Parent,
                  const std::string& ContactFoldername, bool UserHasWriteAccess);

  OptionsSection opsShared{*this, "opsShared"};
  forms::Label lblSharedInstr{*this, "lblSharedInstr"};
  forms::CheckBox chkSCal{*this, "chkSCal"};
  forms::TextBox txtSCal{*this, "txtSCal"};
  forms::CommandButton cmdSelSCal{*this, "cmdSelSCal"};
  forms::CheckBox chkSJourn{*this, "chkSJourn"};
  forms::TextBox txtSJourn{*this, "txtSJourn"};
  forms::CommandButton cmdSelSJourn{*this, "cmdSelSJourn"};
  forms::CheckBox chkSTask{*this, "chkSTask"};
  forms::TextBox txtSTask{*this, "txtSTask"};
  forms::CommandButton cmdSelSTask{*this, "cmdSelSTask"};
  forms::CheckBox chkLog{*this, "chkLog"};
  forms::CheckBox chkLeaveCopy{*this, "chkLeaveCopy"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};

 protected:
  void Form_Load() override;
  void Form_QueryUnload(std::int16_t* Cancel, std::int16_t UnloadMode) override;

 private:
  // One shared folder: its controls, the kind of folder it takes, where it
  // lives in the editor, and the folder as loaded or picked.
  struct SharedFolder {
    forms::CheckBox& chk;
    forms::TextBox& txt;
    forms::CommandButton& cmdSel;
    std::int32_t Caption;
    std::int32_t Accepted;
    std::int32_t WrongKindMessage;
    std::string frmEditFolderset::*ParentEntryID;
    std::string frmEditFolderset::*ParentStoreID;
    std::string EntryID = {}, StoreID = {};
  };

  void chkShared_Click(SharedFolder& f);
  void cmdSelShared_Click(SharedFolder& f);
  void cmdOk_Click();
  void cmdCancel_Click();
  void pSetDirty();
  void DropReferences();

  com::ObjectPtr m_Parleyhold;
  frmEditFolderset* m_Parent = nullptr;
  bool m_UserHasWriteAccess = false;
  std::array<SharedFolder, 3> m_Folders;
  std::vector<com::Subscription> m_Subscriptions;
};

}  // namespace options
