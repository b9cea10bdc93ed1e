// What the tests of the advanced settings dialog and its sub-dialogs start
// from: Ann's mailbox and the client over it (UtilsFixture), the add-in's
// application object as the dialogs reach it by name, the page's working
// settings read from a clean registry with the log in a scratch folder, a
// page that counts its SetDirty calls, and the modal driver, message boxes
// and folder browser put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AddinStandIn.h"
#include "addin/core/RegSettings.h"
#include "addin/core/tests/UtilsFixture.h"
#include "host/com/Text.h"
#include "host/forms/ModalDriver.h"
#include "host/registry/Registry.h"
#include "host/win/Files.h"
#include "host/win/FolderBrowser.h"
#include "host/win/MessageBox.h"
#include "options/Openers.h"
#include "options/Settings.h"
#include "options/frmAdvanced.h"
#include "options/frmBackgroundAdjust.h"
#include "options/frmCacheAdjust.h"
#include "support/modResourceAccess.h"
#include "testsupport/ScratchFolder.h"

namespace options::testing {

struct DirtyCounter : IDirty {
  int calls = 0;
  void SetDirty() override { ++calls; }
};

class AdvancedFixture : public UtilsFixture {
 protected:
  AdvancedFixture() {
    addin->utils = utils;
    addin->olApp = app;
    addin->mapiUtils = host->mapiUtils;
    FreshSettings();
  }

  // Opens the advanced dialog over the working settings, as the page does,
  // and plays the script on it; the dialogs it opens get the scripts given
  // to Then before, in order.
  void Open(std::function<void(frmAdvanced&)> script) {
    auto& driver = forms::ModalDriver::Instance();
    driver.QueueFor<frmAdvanced>(std::move(script));
    for (auto& s : m_Nested) driver.Queue(std::move(s));
    m_Nested.clear();
    auto dialog = std::make_shared<frmAdvanced>();
    dialog->Initialize(addin, working, page);
    dialog->Show(forms::vbModal);
  }
  template <class F>
  void Then(std::function<void(F&)> script) {
    m_Nested.push_back([script = std::move(script)](forms::Form& shown) {
      auto* f = dynamic_cast<F*>(&shown);
      ASSERT_NE(f, nullptr) << "another dialog than " << typeid(F).name() << " opened";
      script(*f);
    });
  }
  // Working settings as the page reads them, with the log in the scratch folder.
  void FreshSettings() {
    working = ReadSettings();
    working.Let("LogPath", scratch.Root());
  }

  // The working settings as if read again from the store: no writes counted.
  static Settings ReadSettings() {
    Settings s(std::make_shared<::RegSettings>());
    s.Read(false, false);
    return s;
  }
  // The settings' key refuses writes in both hives, whoever the settings are for.
  static void DenySettingsWrites() {
    for (auto hive : {reg::HKEY_CURRENT_USER, reg::HKEY_LOCAL_MACHINE})
      reg::Registry::Instance().Deny(hive, "Software\\Tarvello\\PLH", reg::kDenyWrite);
  }

  // The user replaces the field's whole text, wherever the focus was.
  static void Type(forms::TextBox& box, const std::string& text) {
    box.SetFocus();
    box.SetSelStart(0);
    box.SetSelLength(static_cast<std::int32_t>(box.Text().size()));
    box.SimulateTyping(text);
  }
  const std::vector<win::ShownMessage>& Shown() const { return win::MessageBoxes::Instance().Shown(); }
  static void Answer(std::int32_t button) { win::MessageBoxes::Instance().QueueAnswer(button); }
  std::string DatabasePath() const { return scratch.Path("PLHERRORS.MDB"); }

  testsupport::ScratchFolder scratch;
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  testsupport::ScopedReset browsers{[] { win::FolderBrowsers::Instance().Reset(); }};
  std::shared_ptr<AddinStandIn> addin = std::make_shared<AddinStandIn>();
  Settings working = ReadSettings();
  DirtyCounter page;

 private:
  std::vector<forms::ModalDriver::Script> m_Nested;
};

}  // namespace options::testing
