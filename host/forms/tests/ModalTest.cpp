// Modal display with an owner, played by the modal driver, nested dialogs
// and message boxes inside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/com/ErrorNumberOf.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/FormPicture.h"
#include "host/forms/ModalDriver.h"
#include "host/win/MessageBox.h"
#include "host/win/Picture.h"
#include "testsupport/HostState.h"

namespace {

// A dialog that closes itself on OK and can open a nested dialog.
struct Dialog : forms::Form {
  // The caption is what the nested-dialog test and the driver's records use to tell dialogs apart.
  explicit Dialog(std::string caption) { SetCaption(std::move(caption)); }
  forms::CheckBox chk{*this, "chk"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdNested{*this, "cmdNested"};
  bool refuseClose = false;
  std::int16_t unloadMode = -1;
  std::shared_ptr<Dialog> nested;
  // Hiding is what ends a modal show and lets Show return.
  com::Subscription ok = cmdOk.Click.Subscribe([this] { Hide(); });
  // Shows a nested dialog modally with this one as owner from inside a click, so its modal show
  // runs while the outer one's script is still running.
  com::Subscription open = cmdNested.Click.Subscribe([this] {
    nested = std::make_shared<Dialog>("Nested");
    nested->Show(forms::vbModal, this);
  });

 protected:
  // Records the unload mode, so a test can see how the driver closed a form left open.
  void Form_QueryUnload(std::int16_t* Cancel, std::int16_t UnloadMode) override {
    unloadMode = UnloadMode;
    if (refuseClose) *Cancel = 1;
  }
};

class ModalTest : public ::testing::Test {
 protected:
  // The driver is shared by all tests; resetting on both sides keeps queued scripts and players
  // from leaking between them.
  void SetUp() override { driver.Reset(); }
  void TearDown() override { driver.Reset(); }
  testsupport::ScopedMessageBoxes boxes;
  forms::ModalDriver& driver = forms::ModalDriver::Instance();
};

TEST_F(ModalTest, AModalFormRunsItsScriptAloneAndReturnsOnceHidden) {
  auto owner = std::make_shared<Dialog>("Owner");
  owner->Show();
  auto dialog = std::make_shared<Dialog>("Options");
  bool ownerReachable = true;
  driver.QueueFor<Dialog>([&](Dialog& d) {
    EXPECT_TRUE(d.ShownModally());
    // If the owner were reachable the click is not tried; the result is false only when the owner
    // is unreachable and its button refuses the click.
    ownerReachable = owner->UserCanReach() || owner->cmdOk.SimulateClick();
    EXPECT_TRUE(d.chk.SimulateClick());
    EXPECT_TRUE(d.cmdOk.SimulateClick());
  });
  dialog->Show(forms::vbModal, owner.get());
  EXPECT_FALSE(ownerReachable);
  EXPECT_TRUE(owner->UserCanReach());
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->ShownModally());
  EXPECT_EQ(dialog->Owner(), owner.get());
  EXPECT_EQ(dialog->chk.Value(), forms::vbChecked);
  ASSERT_EQ(driver.ShownForms().size(), 1u);
  EXPECT_TRUE(driver.ShownForms()[0].scripted);
  EXPECT_FALSE(driver.ShownForms()[0].closedByDriver);
}

// Each modal show takes the next queued script: the outer dialog the first, and the nested dialog,
// opened inside it, the second; the message box takes the queued vbNo.
TEST_F(ModalTest, NestedDialogsTakeTheScriptsQueuedAfterTheirOpeners) {
  auto outer = std::make_shared<Dialog>("Outer");
  std::vector<std::string> order;
  driver.QueueFor<Dialog>([&](Dialog& d) {
    order.push_back("outer begins");
    d.cmdNested.SimulateClick();
    order.push_back("outer goes on");
    EXPECT_EQ(win::MsgBox("Sure?", win::vbYesNo, "PLH"), win::vbNo);
    d.cmdOk.SimulateClick();
  });
  driver.QueueFor<Dialog>([&](Dialog& d) {
    // Owner returns a container pointer; the cast to Form is needed to read the caption.
    order.push_back("nested, owned by " + dynamic_cast<forms::Form*>(d.Owner())->Caption());
    d.cmdOk.SimulateClick();
  });
  win::MessageBoxes::Instance().QueueAnswer(win::vbNo);
  outer->Show(forms::vbModal);
  EXPECT_EQ(order, (std::vector<std::string>{"outer begins", "nested, owned by Outer", "outer goes on"}));
  ASSERT_EQ(driver.ShownForms().size(), 2u);
  EXPECT_EQ(driver.ShownForms()[1].caption, "Nested");
  EXPECT_EQ(win::MessageBoxes::Instance().Shown().at(0).prompt, "Sure?");
}

// First takes the queued script, Outer has none left so the player gets it, and the nested dialog
// the player opens is played as well.
TEST_F(ModalTest, ThePlayerTakesEveryFormNoQueuedScriptIsFor) {
  std::vector<std::string> played;
  driver.SetPlayer([&](forms::Form& f) {
    played.push_back(f.Caption());
    if (auto* d = dynamic_cast<Dialog*>(&f); d && f.Caption() == "Outer") d->cmdNested.SimulateClick();
  });
  driver.QueueFor<Dialog>([&](Dialog& d) {
    played.push_back("queued for " + d.Caption());
    d.cmdOk.SimulateClick();
  });
  auto first = std::make_shared<Dialog>("First");
  first->Show(forms::vbModal);
  auto outer = std::make_shared<Dialog>("Outer");
  outer->Show(forms::vbModal);
  EXPECT_EQ(played, (std::vector<std::string>{"queued for First", "Outer", "Nested"}));
  ASSERT_EQ(driver.ShownForms().size(), 3u);
  // The third record is marked scripted even though the player ran it.
  EXPECT_TRUE(driver.ShownForms()[2].scripted);
  // What the player leaves open is closed as a last resort.
  EXPECT_TRUE(driver.ShownForms()[2].closedByDriver);
  // Reset drops the player too, so the form shown next is not played and played keeps its 3
  // entries.
  driver.Reset();
  auto after = std::make_shared<Dialog>("After a reset");
  after->Show(forms::vbModal);
  EXPECT_EQ(played.size(), 3u);
}

// With no script the driver closes the form by its close box, so QueryUnload sees the control-menu
// mode; a refusal leaves the form loaded but hidden.
TEST_F(ModalTest, AFormLeftOpenIsClosedByItsCloseBoxOrHiddenWhenItRefuses) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refuses" : "closes");
    driver.Reset();
    auto d = std::make_shared<Dialog>("Left open");
    d->refuseClose = refuse;
    d->Show(forms::vbModal);  // no script at all
    EXPECT_EQ(d->unloadMode, forms::vbFormControlMenu);
    EXPECT_FALSE(d->Visible());
    EXPECT_EQ(d->Loaded(), refuse);
    EXPECT_TRUE(driver.ShownForms().at(0).closedByDriver);
  }
}

TEST_F(ModalTest, APictureOfTheOpenWindowIsThatOfTheFormTheUserFaces) {
  EXPECT_EQ(forms::DrawOpenWindow(), nullptr);  // none open

  // Modeless forms: the one shown last that the user can still see.
  auto wide = std::make_shared<Dialog>("Wide"), narrow = std::make_shared<Dialog>("Narrow");
  wide->SetWidth(300);
  narrow->SetWidth(150);
  wide->Show();
  narrow->Show();
  // The active form is the one shown last that is not minimised.
  EXPECT_EQ(forms::Form::ActiveForm(), narrow.get());
  narrow->SetWindowState(forms::vbMinimized);
  EXPECT_EQ(forms::Form::ActiveForm(), wide.get());
  narrow->SetWindowState(forms::vbNormal);
  // Narrow is restored and then hidden, leaving wide as the only visible form, so the picture is
  // 300 wide.
  narrow->Hide();
  auto drawn = forms::DrawOpenWindow();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->Width(), 300);

  // A modal one, and inside it the innermost, whatever was shown before.
  auto outer = std::make_shared<Dialog>("Outer");
  // The outer script opens the nested dialog, whose script widens it to 200 and takes the picture
  // while it is the innermost modal form.
  driver.QueueFor<Dialog>([&](Dialog& d) { d.cmdNested.SimulateClick(); });
  driver.QueueFor<Dialog>([&](Dialog& d) {
    d.SetWidth(200);
    EXPECT_EQ(forms::Form::ModalForm(), &d);
    drawn = forms::DrawOpenWindow();
  });
  outer->Show(forms::vbModal);
  // No modal form remains once the outer Show has returned.
  EXPECT_EQ(forms::Form::ModalForm(), nullptr);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->Width(), 200);  // the nested dialog, not its opener
  wide.reset();                    // a form that is gone is forgotten
  narrow.reset();
  EXPECT_EQ(forms::Form::ActiveForm(), nullptr);
}

TEST_F(ModalTest, MisuseIsRefusedAsTheToolkitDoes) {
  struct Other : forms::Form {};
  auto visible = std::make_shared<Dialog>("Visible");
  visible->Show();
  // A form already visible cannot be shown modally: error 400.
  EXPECT_EQ(com::ErrorNumberOf([&] { visible->Show(forms::vbModal); }), 400);
  auto other = std::make_shared<Other>();
  // The only queued script is for Dialog, and Other is not one, so its modal show fails with 5 and
  // leaves no modal state behind.
  driver.QueueFor<Dialog>([](Dialog&) {});
  EXPECT_EQ(com::ErrorNumberOf([&] { other->Show(forms::vbModal); }), 5);
  EXPECT_FALSE(other->ShownModally());
  EXPECT_TRUE(visible->UserCanReach());  // no modal form is left open
}

}  // namespace
