/*
 * Tests the cache dialog, which edits GetRowChunkSize, KeepCacheSynched and
 * StopFillingCachesOnExit in the working settings. OpenCache queues a script with the modal
 * driver, builds the dialog over the working settings with a DirtyCounter as its opener, and shows
 * it modally so that the script runs inside Show. The tests check which counts enable OK or are
 * refused on leaving the box, rounding and the warning above 100 on OK, the round trip of the
 * check boxes, error reporting when the opener fails, and read-only settings. parent.calls records
 * how often the dialog marked its opener changed.
 */
#include <gtest/gtest.h>

#include "options/frmCacheAdjust.h"
#include "options/tests/AdvancedFixture.h"

namespace options::testing {
namespace {

class frmCacheAdjustTest : public AdvancedFixture {
 protected:
  // Opens the cache dialog on its own over the working settings.
  void OpenCache(std::function<void(frmCacheAdjust&)> script) {
    forms::ModalDriver::Instance().QueueFor<frmCacheAdjust>(std::move(script));
    auto dialog = std::make_shared<frmCacheAdjust>();
    dialog->Initialize(working, parent);
    dialog->Show(forms::vbModal);
  }
  // The opener given to Initialize; each row of the OK tests expects exactly one mark after a
  // completed OK, and none after Cancel.
  DirtyCounter parent;
};

TEST_F(frmCacheAdjustTest, OkIsEnabledExactlyForCountsFromOneToTenThousand) {
  struct Row {
    const char* typed;
    bool valid;
  };
  // Counts from 1 to 10000 pass, including 100.5, and exponents count by value, so 1e4 = 10000
  // passes and 1e5 does not. Zero, 0.4, empty text, letters, trailing letters and exponents too
  // large to hold are refused; unlike the background dialog, here 12abc also keeps OK disabled.
  const Row rows[] = {{"1", true},    {"10000", true},  {"100.5", true},  {"0", false},   {"10001", false},
                      {"", false},    {"abc", false},   {"12abc", false}, {"0.4", false}, {"1e4", true},
                      {"1e5", false}, {"1e999", false}, {"-1e999", false}};
  OpenCache([&](frmCacheAdjust& c) {
    // The count loads as 100 and OK waits for a change.
    EXPECT_EQ(c.txtNumRecords.Text(), "100");
    EXPECT_FALSE(c.cmdOk.Enabled());
    for (const auto& row : rows) {
      SCOPED_TRACE(row.typed);
      Type(c.txtNumRecords, row.typed);
      EXPECT_EQ(c.cmdOk.Enabled(), row.valid);
      // Leaving the field with an invalid count says so and keeps the focus there.
      win::MessageBoxes::Instance().Reset();
      // Leaving the box runs its check; a refused count keeps the focus and shows one critical
      // OK/Cancel box.
      c.chkSync.SetFocus();
      EXPECT_EQ(c.txtNumRecords.HasFocus(), !row.valid);
      ASSERT_EQ(Shown().size(), row.valid ? 0u : 1u);
      if (!row.valid) {
        EXPECT_EQ(Shown()[0].prompt, "Value must be between 1 and 10,000");
        EXPECT_EQ(Shown()[0].style, win::vbCritical | win::vbOKCancel);
        EXPECT_EQ(Shown()[0].title, "PLH");
      }
    }
    c.cmdCancel.SimulateClick();
  });
  // After Cancel the stored 100 is unchanged and the opener was never marked.
  EXPECT_EQ(working.Long("GetRowChunkSize"), 100);
  EXPECT_EQ(parent.calls, 0);
}

TEST_F(frmCacheAdjustTest, OkWritesTheRoundedCountAndWarnsAboveOneHundred) {
  struct Row {
    const char* typed;
    bool warns;
    std::int32_t written;
  };
  // 100.5 warns but stores 100, so the warning is judged on the typed value before rounding. 2.5
  // rounds to the even 2, and 5e1 stores 50 without a warning.
  const Row rows[] = {
      {"101", true, 101}, {"100.5", true, 100}, {"2.5", false, 2}, {"100", false, 100}, {"5e1", false, 50}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    win::MessageBoxes::Instance().Reset();
    // The two answers serve the two OK clicks of a warning row, in order: Cancel first, then OK.
    if (row.warns) {
      Answer(win::vbCancel);  // back to the dialog, nothing written
      Answer(win::vbOK);
    }
    OpenCache([&](frmCacheAdjust& c) {
      c.txtNumRecords.SimulateTyping(row.typed);
      if (row.warns) {
        c.cmdOk.SimulateClick();
        EXPECT_TRUE(c.Visible());
        EXPECT_EQ(parent.calls, 0);
      }
      c.cmdOk.SimulateClick();
      EXPECT_FALSE(c.Visible());
    });
    // A warning row shows the warning twice, once for each click.
    ASSERT_EQ(Shown().size(), row.warns ? 2u : 0u);
    if (row.warns) {
      EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(2451));
    }
    EXPECT_EQ(working.Long("GetRowChunkSize"), row.written);
    EXPECT_EQ(parent.calls, 1);
    // The counter is reset so that each row checks its own single mark.
    parent.calls = 0;
  }
}

TEST_F(frmCacheAdjustTest, TheBoxesRoundTrip) {
  // A false StopFillingCachesOnExit loads chkFillOnExit ticked, so that box shows the inverse of
  // its setting.
  working.Let("KeepCacheSynched", true);
  working.Let("StopFillingCachesOnExit", false);
  OpenCache([&](frmCacheAdjust& c) {
    EXPECT_EQ(c.chkSync.Value(), forms::vbChecked);
    EXPECT_EQ(c.chkFillOnExit.Value(), forms::vbChecked);
    c.chkSync.SimulateClick();
    c.chkFillOnExit.SimulateClick();
    EXPECT_TRUE(c.cmdOk.Enabled());
    c.cmdOk.SimulateClick();
  });
  // With both boxes unticked, KeepCacheSynched becomes false and StopFillingCachesOnExit becomes
  // true.
  EXPECT_FALSE(working.Bool("KeepCacheSynched"));
  EXPECT_TRUE(working.Bool("StopFillingCachesOnExit"));
  OpenCache([&](frmCacheAdjust& c) {
    EXPECT_EQ(c.chkSync.Value(), forms::vbUnchecked);
    EXPECT_EQ(c.chkFillOnExit.Value(), forms::vbUnchecked);
    c.SimulateCloseBox();
  });
}

TEST_F(frmCacheAdjustTest, AnErrorInAHandlerIsLoggedAndShown) {
  // An opener that cannot be marked changed fails OK.
  struct Failing : IDirty {
    // Raising from SetDirty makes OK fail at the point where it marks the opener.
    void SetDirty() override { com::Raise(com::errInvalidCall, "frmAdvanced", "It failed."); }
  } failing;
  forms::ModalDriver::Instance().QueueFor<frmCacheAdjust>([&](frmCacheAdjust& c) {
    Type(c.txtNumRecords, "75");
    c.cmdOk.SimulateClick();
    // The dialog is still open after the failed OK, so Cancel is needed to end Show.
    c.cmdCancel.SimulateClick();
  });
  auto dialog = std::make_shared<frmCacheAdjust>();
  dialog->Initialize(working, failing);
  dialog->Show(forms::vbModal);
  // The failure is logged once under cmdOk_Click, and its message text is shown in one box.
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Module, "frmCacheAdjust");
  EXPECT_EQ(log.errors[0].Procedure, "cmdOk_Click");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].prompt.find("It failed."), std::string::npos);
}

TEST_F(frmCacheAdjustTest, WithoutWriteAccessItOnlyShowsTheValues) {
  DenySettingsWrites();
  OpenCache([&](frmCacheAdjust& c) {
    EXPECT_FALSE(c.txtNumRecords.Enabled());
    EXPECT_FALSE(c.chkSync.Enabled());
    EXPECT_FALSE(c.chkFillOnExit.Enabled());
    // Even with text set directly, OK stays disabled while writes are denied; Escape closes the
    // dialog.
    c.txtNumRecords.SetText("50");
    EXPECT_FALSE(c.cmdOk.Enabled());
    c.SimulateKeyDown(forms::vbKeyEscape);
    EXPECT_FALSE(c.Visible());
  });
  // Nothing was written, so the count stays at 100.
  EXPECT_EQ(working.Long("GetRowChunkSize"), 100);
}

}  // namespace
}  // namespace options::testing
