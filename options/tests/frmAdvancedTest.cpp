/*
 * Tests the advanced options dialog. Each test writes values into the working settings, opens the
 * dialog with a handler that drives its controls, then reads the working settings back. OK writes
 * the dialog's values, while Cancel, Escape and the close box leave them as they were. Message box
 * answers are queued with Answer before opening. Sub-dialogs opened from Adjust... buttons are
 * handled by Then callbacks, used in the order the sub-dialogs appear. page.calls is expected to
 * be 1 after an OK that changed something and 0 otherwise.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "options/CheckBoxes.h"
#include "options/frmAdvanced.h"
#include "options/tests/AdvancedFixture.h"
#include "support/PLHGlobal.h"

namespace options::testing {
namespace {

class frmAdvancedTest : public AdvancedFixture {};

// Inverted rows show their box ticked when the setting is False. Every box is checked with both
// stored values, and a click followed by OK must store the opposite value.
TEST_F(frmAdvancedTest, EveryBoxShowsItsSettingAndOkWritesItBack) {
  struct Row {
    const char* setting;
    forms::CheckBox frmAdvanced::*box;
    bool inverted;
  };
  const Row rows[] = {
      {"ShowPLH2Buttons", &frmAdvanced::chkShow, false},
      {"UniqueEmailAddresses", &frmAdvanced::chkAssume, false},
      {"SearchEmailAddresses", &frmAdvanced::chkSearchEmail, false},
      {"OnlySearchIfNoLinks", &frmAdvanced::chkOnlySearch, false},
      {"UseRedemptionCopy", &frmAdvanced::chkBypass, false},
      {"EditFolderFields", &frmAdvanced::chkDontEdit, true},
      {"MakeWorkingCopy", &frmAdvanced::chkMakeWorking, false},
      {"CacheContactFolders", &frmAdvanced::chkCache, false},
      {"RunJobsAsync", &frmAdvanced::chkWork, false},
      {"DontUseEnterpriseSettings", &frmAdvanced::chkUseEnterprise, true},
      {"MultiUser", &frmAdvanced::chkAllUsers, false},
      {"LogReporting", &frmAdvanced::chkErrReporting, false},
  };
  for (const auto& row : rows) {
    for (bool stored : {false, true}) {
      SCOPED_TRACE(std::string(row.setting) + (stored ? " stored True" : " stored False"));
      // Starting from fresh settings keeps earlier rows' flips from affecting this row.
      FreshSettings();
      working.Let(row.setting, stored);
      Open([&](frmAdvanced& f) {
        // The member pointer picks this row's box from the dialog being shown.
        forms::CheckBox& box = f.*row.box;
        EXPECT_EQ(Ticked(box), stored != row.inverted);
        // OK starts disabled and is enabled only by a change.
        EXPECT_FALSE(f.cmdOk.Enabled());
        EXPECT_TRUE(box.SimulateClick());
        EXPECT_TRUE(f.cmdOk.Enabled());
        f.cmdOk.SimulateClick();
      });
      EXPECT_EQ(working.Bool(row.setting), !stored);
    }
  }
}

// The slider position is 3 minus the level, e.g. level 2 shows at 1. Levels outside 0 to 3, such
// as 7 or -1, show at position 3. Moving to position p stores level 3 - p.
TEST_F(frmAdvancedTest, TheLevelSliderRunsFromEverythingToNothing) {
  struct Row {
    std::int32_t level;
    std::int32_t position;
  };
  const Row rows[] = {{3, 0}, {2, 1}, {1, 2}, {0, 3}, {7, 3}, {-1, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    working.Let("LogLevel", row.level);
    Open([&](frmAdvanced& f) {
      EXPECT_EQ(f.sldLogLevel.Value(), row.position);
      f.cmdCancel.SimulateClick();
    });
  }
  for (std::int32_t position = 0; position <= 3; ++position) {
    SCOPED_TRACE(position);
    // The stored level is chosen so the slider never already sits at the target, so each click is
    // a change that enables OK.
    working.Let("LogLevel", position == 3 ? 3 : 0);
    Open([&](frmAdvanced& f) {
      f.sldLogLevel.SimulateClick(position);
      f.cmdOk.SimulateClick();
    });
    EXPECT_EQ(working.Long("LogLevel"), 3 - position);
  }
}

// A row of 3584 KB is 3.5 MB, which goes to 4; 2560 KB is 2.5 MB, which goes to 2. A row of 1000
// KB is below 2 MB and shows 2, and 32767 KB is near 32 MB and shows 30.
TEST_F(frmAdvancedTest, TheSizeSliderShowsWholeMegabytesWithinItsRange) {
  struct Row {
    std::int32_t kilobytes;
    std::int32_t position;
  };
  // Halves go to the even neighbour; sizes outside 2 to 30 MB show at the
  // nearer end, and the rest of the dialog still loads.
  const Row rows[] = {{2048, 2}, {3584, 4}, {2560, 2}, {30720, 30}, {0, 2}, {1000, 2}, {32767, 30}, {-5, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kilobytes);
    // The size is stored as a 16-bit value, so every row is chosen to fit: 32767 is the largest.
    working.Let("LogMaxSizeKB", static_cast<std::int16_t>(row.kilobytes));
    Open([&](frmAdvanced& f) {
      EXPECT_EQ(f.sldMaxSize.Value(), row.position);
      EXPECT_EQ(f.lblLogSize.Caption(), std::to_string(row.position) + " MB");
      // The log path is still filled in, so loading went on past an out-of-range size.
      EXPECT_EQ(f.txtLogPath.Text(), DatabasePath());
      f.cmdCancel.SimulateClick();
    });
  }
  // Starting at 10 MB means dragging to either end is a change.
  working.Let("LogMaxSizeKB", std::int16_t{10240});
  for (std::int32_t position : {2, 30}) {
    SCOPED_TRACE(position);
    Open([&](frmAdvanced& f) {
      // The drag passes through 17 and ends at the target. The label follows it, and OK stores the
      // final position times 1024, e.g. 30 gives 30720.
      f.sldMaxSize.SimulateDrag({17, position});
      EXPECT_EQ(f.lblLogSize.Caption(), std::to_string(position) + " MB");
      f.cmdOk.SimulateClick();
    });
    EXPECT_EQ(working.Long("LogMaxSizeKB"), position * 1024);
  }
}

// An empty string, a lone slash and spaces all count as no folder, so the default folder's
// database is shown.
TEST_F(frmAdvancedTest, ABlankLogFolderShowsTheDatabaseTheLogUses) {
  for (const char* folder : {"", "/", "  "}) {
    SCOPED_TRACE(std::string("\"") + folder + "\"");
    working.Let("LogPath", std::string(folder));
    Open([&](frmAdvanced& f) {
      EXPECT_EQ(f.txtLogPath.Text(), PLHGlobal::DefaultLogFolder() + "/PLHERRORS.MDB");
      f.cmdCancel.SimulateClick();
    });
  }
}

// A stored 24 ticks the box and enables the field. Typed text is fixed when focus leaves. Halves
// round to even (12.5 gives 12, 13.5 gives 14), negatives and non-numbers give 0, and spaces
// between digits are dropped. An overflowing exponent reads as infinite and is capped at 32767,
// the same cap as 99999.
TEST_F(frmAdvancedTest, TheQuickScanFieldHoldsWholeHoursAndCountsOnlyWhileTicked) {
  working.Let("QuickscanOverlapHours", 24);
  Open([&](frmAdvanced& f) {
    EXPECT_TRUE(Ticked(f.chkQuickscanHours));
    EXPECT_EQ(f.txtQuickscanHours.Text(), "24");
    EXPECT_TRUE(f.txtQuickscanHours.Enabled());
    struct Row {
      const char* typed;
      const char* shown;
    };
    const Row rows[] = {{"12.5", "12"}, {"13.5", "14"},  {"-3", "0"},        {"abc", "0"},
                        {" 4 2", "42"}, {"1e3", "1000"}, {"9e999", "32767"}, {"99999", "32767"}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.typed);
      Type(f.txtQuickscanHours, row.typed);
      // Moving focus away is what makes the field rewrite its text.
      f.chkShow.SetFocus();
      EXPECT_EQ(f.txtQuickscanHours.Text(), row.shown);
    }
    f.cmdOk.SimulateClick();
  });
  EXPECT_EQ(working.Long("QuickscanOverlapHours"), 32767);

  // Unticking the box disables the field and stores 0, and a stored 0 reopens as unticked, "0" and
  // disabled.
  Open([&](frmAdvanced& f) {
    f.chkQuickscanHours.SimulateClick();
    EXPECT_FALSE(f.txtQuickscanHours.Enabled());
    f.cmdOk.SimulateClick();
  });
  EXPECT_EQ(working.Long("QuickscanOverlapHours"), 0);
  Open([&](frmAdvanced& f) {
    EXPECT_FALSE(Ticked(f.chkQuickscanHours));
    EXPECT_EQ(f.txtQuickscanHours.Text(), "0");
    EXPECT_FALSE(f.txtQuickscanHours.Enabled());
    f.cmdCancel.SimulateClick();
  });
}

// With default settings the cache is ticked. Turning search off unticks and disables caching and
// its dependants without asking anything.
TEST_F(frmAdvancedTest, SearchingAndAssumingUniqueAddressesGateTheCache) {
  Open([&](frmAdvanced& f) {
    EXPECT_TRUE(Ticked(f.chkCache));
    f.chkSearchEmail.SimulateClick();  // off: caching cannot be on
    EXPECT_FALSE(f.chkCache.Enabled());
    EXPECT_FALSE(Ticked(f.chkCache));
    EXPECT_FALSE(f.chkOnlySearch.Enabled());
    EXPECT_FALSE(f.cmdAdjCache.Enabled());
    f.cmdOk.SimulateClick();
  });
  EXPECT_FALSE(working.Bool("CacheContactFolders"));
  EXPECT_TRUE(Shown().empty());

  // Ticking the search again asks to turn caching on: Yes does, No leaves it off.
  for (auto answer : {win::vbYes, win::vbNo}) {
    SCOPED_TRACE(answer);
    // Unique addresses start unticked so the Yes answer can be seen ticking them too.
    working.Let("UniqueEmailAddresses", false);
    win::MessageBoxes::Instance().Reset();
    Answer(answer);
    Open([&](frmAdvanced& f) {
      f.chkSearchEmail.SimulateClick();
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(2535));
      EXPECT_EQ(Shown()[0].style, win::vbQuestion | win::vbYesNo);
      EXPECT_EQ(Shown()[0].title, "Tallyweave");
      EXPECT_EQ(Ticked(f.chkCache), answer == win::vbYes);
      EXPECT_EQ(Ticked(f.chkAssume), answer == win::vbYes);
      EXPECT_EQ(f.cmdAdjCache.Enabled(), answer == win::vbYes);
      EXPECT_TRUE(f.chkOnlySearch.Enabled());
      EXPECT_TRUE(f.cmdOk.Enabled());
      f.cmdOk.SimulateClick();
    });
    EXPECT_EQ(working.Bool("CacheContactFolders"), answer == win::vbYes);
    // Search is turned off again so the next answer's click ticks it on.
    working.Let("SearchEmailAddresses", false);
  }
}

// Unique addresses are ticked by default, so the click unticks them and asks. OK takes caching
// with them, and Cancel keeps both ticked and stored.
TEST_F(frmAdvancedTest, UntickingUniqueAddressesWarnsThatCachingGoesToo) {
  for (auto answer : {win::vbOK, win::vbCancel}) {
    SCOPED_TRACE(answer);
    FreshSettings();
    win::MessageBoxes::Instance().Reset();
    Answer(answer);
    Open([&](frmAdvanced& f) {
      f.chkAssume.SimulateClick();
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(2531));
      EXPECT_EQ(Shown()[0].style, win::vbExclamation | win::vbOKCancel);
      EXPECT_EQ(Shown()[0].title, "PLH");
      EXPECT_EQ(Ticked(f.chkAssume), answer == win::vbCancel);
      EXPECT_EQ(Ticked(f.chkCache), answer == win::vbCancel);
      EXPECT_TRUE(f.cmdOk.Enabled());
      f.cmdOk.SimulateClick();
    });
    EXPECT_EQ(working.Bool("UniqueEmailAddresses"), answer == win::vbCancel);
    EXPECT_EQ(working.Bool("CacheContactFolders"), answer == win::vbCancel);
  }
}

// Each switch shows a box; the second, checked here, is the information box about the next start.
// The Adjust button for background work follows the box.
TEST_F(frmAdvancedTest, SwitchingBackgroundWorkSaysItTakesEffectAtTheNextStart) {
  Open([&](frmAdvanced& f) {
    f.chkWork.SimulateClick();
    EXPECT_FALSE(f.cmdAdjBackground.Enabled());
    f.chkWork.SimulateClick();
    EXPECT_TRUE(f.cmdAdjBackground.Enabled());
    f.cmdCancel.SimulateClick();
  });
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[1].prompt, modResourceAccess::GetResString(2532));
  EXPECT_EQ(Shown()[1].style, win::vbInformation);
}

// The bypass box is disabled and unticked on this client version, so OK stores False over a stored
// True. Clicking another box is only there to enable OK.
TEST_F(frmAdvancedTest, OnThe2000ClientTheBypassBoxIsOffAndWritesFalse) {
  app->SetVersion("9.0.0.2711");
  working.Let("UseRedemptionCopy", true);
  Open([&](frmAdvanced& f) {
    EXPECT_FALSE(f.chkBypass.Enabled());
    EXPECT_FALSE(Ticked(f.chkBypass));
    f.chkShow.SimulateClick();
    f.cmdOk.SimulateClick();
  });
  EXPECT_FALSE(working.Bool("UseRedemptionCopy"));
}

// With both the settings and the add-in key closed to writes, shared settings and OK are disabled
// and the Adjust buttons read "View...". Log and local controls stay usable. Moving the level
// slider to 0 enables OK and stores level 3, while ShowPLH2Buttons keeps its stored True.
TEST_F(frmAdvancedTest, WithoutWriteAccessOnlyTheLocalSettingsAreEditable) {
  DenySettingsWrites();
  reg::Registry::Instance().Deny(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins",
                                 reg::kDenyWrite);
  working.Let("MultiUser", true);
  working.Let("ShowPLH2Buttons", true);
  working.Let("LogLevel", 0);
  Open([&](frmAdvanced& f) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f.chkShow, &f.chkAssume, &f.chkSearchEmail, &f.chkOnlySearch, &f.chkBypass, &f.chkDontEdit,
             &f.chkMakeWorking, &f.chkQuickscanHours, &f.txtQuickscanHours, &f.chkCache, &f.chkWork,
             &f.chkAllUsers, &f.cmdOk}) {
      SCOPED_TRACE(c->Name());
      EXPECT_FALSE(c->Enabled());
    }
    // The machine-wide box still shows what is stored.
    EXPECT_TRUE(Ticked(f.chkAllUsers));
    EXPECT_EQ(f.cmdAdjCache.Caption(), "View...");
    EXPECT_EQ(f.cmdAdjBackground.Caption(), "View...");
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f.sldLogLevel, &f.sldMaxSize, &f.cmdLocation, &f.chkErrReporting, &f.chkUseEnterprise,
             &f.cmdDefault, &f.cmdAdjCache, &f.cmdAdjBackground}) {
      SCOPED_TRACE(c->Name());
      EXPECT_TRUE(c->Enabled());
    }
    f.sldLogLevel.SimulateClick(0);
    EXPECT_TRUE(f.cmdOk.Enabled());
    f.cmdOk.SimulateClick();
  });
  EXPECT_EQ(working.Long("LogLevel"), 3);
  EXPECT_TRUE(working.Bool("ShowPLH2Buttons"));
  EXPECT_EQ(page.calls, 1);
}

TEST_F(frmAdvancedTest, CancelLeavesTheWorkingSettingsAsTheyWere) {
  // Every setting this dialog or its sub-dialogs can change.
  const char* names[] = {"ShowPLH2Buttons",
                         "UniqueEmailAddresses",
                         "CacheContactFolders",
                         "RunJobsAsync",
                         "LogLevel",
                         "LogMaxSizeKB",
                         "LogPath",
                         "MultiUser",
                         "QuickscanOverlapHours",
                         "GetRowChunkSize",
                         "KeepCacheSynched",
                         "StopFillingCachesOnExit",
                         "QueuedWorkTimechunk",
                         "QueuedWorkTimeInterval",
                         "ProcessingDelay"};
  // Values off their defaults, so a Defaults that leaked through would show in the comparison.
  working.Let("GetRowChunkSize", std::int16_t{50});
  working.Let("QueuedWorkTimechunk", 20);
  working.Let("ShowPLH2Buttons", true);
  std::map<std::string, std::string> before;
  for (const char* n : names) before[n] = working.Get(n).AsString();

  // Each way out of the dialog that is not OK.
  const std::function<void(frmAdvanced&)> leave[] = {
      [](frmAdvanced& f) { f.cmdCancel.SimulateClick(); },
      [](frmAdvanced& f) { f.SimulateKeyDown(forms::vbKeyEscape); },
      [](frmAdvanced& f) { f.SimulateCloseBox(); },
  };
  // Each way out gets the same changes: both sub-dialogs confirmed, Defaults accepted, the level
  // moved and the machine-wide box flipped.
  for (const auto& way : leave) {
    Then<frmCacheAdjust>([](frmCacheAdjust& c) {
      c.txtNumRecords.SimulateTyping("75");
      c.cmdOk.SimulateClick();
    });
    Then<frmBackgroundAdjust>([](frmBackgroundAdjust& b) {
      b.txtTime.SimulateTyping("40");
      b.cmdOk.SimulateClick();
    });
    win::MessageBoxes::Instance().Reset();
    win::MessageBoxes::Instance().QueueAnswer(win::vbOK);  // Defaults? OK
    Open([&](frmAdvanced& f) {
      f.cmdAdjCache.SimulateClick();
      f.cmdAdjBackground.SimulateClick();
      f.cmdDefault.SimulateClick();
      f.sldLogLevel.SimulateClick(1);
      f.chkAllUsers.SimulateClick();
      way(f);
    });
    // Both queued sub-dialog handlers were used, so the changes really were staged before leaving.
    EXPECT_EQ(forms::ModalDriver::Instance().Pending(), 0u);
    // The one question asked is the one the answer was for.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(2540));
    for (const char* n : names) EXPECT_EQ(working.Get(n).AsString(), before[n]) << n;
    EXPECT_EQ(page.calls, 0);
  }
}

TEST_F(frmAdvancedTest, AnErrorInAHandlerIsLoggedAndShownToTheUserWhoseActionItEnded) {
  // The add-in stops while the dialog is open: Adjust... cannot open the
  // background dialog, which asks the add-in for the client's version.
  Open([&](frmAdvanced& f) {
    // Set after loading, so only the click fails: the background dialog never opens and one form
    // is recorded as shown.
    addin->utilsMissing = true;
    f.cmdAdjBackground.SimulateClick();
    addin->utilsMissing = false;
    f.cmdCancel.SimulateClick();
  });
  EXPECT_EQ(forms::ModalDriver::Instance().ShownForms().size(), 1u);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, com::errObjectNotSet);
  EXPECT_EQ(log.errors[0].Module, "frmAdvanced");
  EXPECT_EQ(log.errors[0].Procedure, "cmdAdjBackground_Click");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].prompt.find("The add-in has stopped."), std::string::npos);
  EXPECT_EQ(Shown()[0].style & win::vbCritical, win::vbCritical);
}

// The handlers run in queue order: cache, background, then cache again. The 75 typed into the
// cache dialog stays staged until OK, so the second cache dialog shows it while the working
// settings still hold 50.
TEST_F(frmAdvancedTest, SubDialogValuesAndDefaultsReachTheSettingsOnOk) {
  working.Let("GetRowChunkSize", std::int16_t{50});
  working.Let("QueuedWorkTimechunk", 20);
  working.Let("ProcessingDelay", 5000);
  Then<frmCacheAdjust>([](frmCacheAdjust& c) {
    EXPECT_EQ(c.txtNumRecords.Text(), "50");
    c.txtNumRecords.SimulateTyping("75");
    c.cmdOk.SimulateClick();
  });
  // The background dialog shows what the cache dialog left untouched.
  Then<frmBackgroundAdjust>([](frmBackgroundAdjust& b) {
    EXPECT_EQ(b.txtTime.Text(), "20");
    b.txtDelay.SimulateTyping("3000");
    b.cmdOk.SimulateClick();
  });
  Then<frmCacheAdjust>([](frmCacheAdjust& c) {
    EXPECT_EQ(c.txtNumRecords.Text(), "75");  // the staged value, not yet in the settings
    c.cmdCancel.SimulateClick();
  });
  Open([&](frmAdvanced& f) {
    f.cmdAdjCache.SimulateClick();
    EXPECT_TRUE(f.cmdOk.Enabled());
    f.cmdAdjBackground.SimulateClick();
    f.cmdAdjCache.SimulateClick();
    EXPECT_EQ(working.Long("GetRowChunkSize"), 50);
    f.cmdOk.SimulateClick();
  });
  EXPECT_EQ(working.Long("GetRowChunkSize"), 75);
  EXPECT_EQ(working.Long("ProcessingDelay"), 3000);
  EXPECT_EQ(page.calls, 1);

  // Off-default values so that Defaults visibly resets each one, while MultiUser and
  // ProcessingDelay must keep theirs.
  working.Let("LogMaxSizeKB", std::int16_t{10240});
  working.Let("LogLevel", 3);
  working.Let("LogPath", "/var/log/elsewhere");
  working.Let("ShowPLH2Buttons", true);
  working.Let("MultiUser", true);
  win::MessageBoxes::Instance().Reset();
  Answer(win::vbOK);
  Open([&](frmAdvanced& f) {
    f.cmdDefault.SimulateClick();
    // After Defaults the sliders show the default size at 2 MB and the default level at position
    // 3.
    EXPECT_EQ(f.sldMaxSize.Value(), 2);
    EXPECT_EQ(f.sldLogLevel.Value(), 3);
    EXPECT_EQ(f.txtLogPath.Text(), PLHGlobal::DefaultLogFolder() + "/PLHERRORS.MDB");
    EXPECT_TRUE(Shown().back().prompt == modResourceAccess::GetResString(2540));
    EXPECT_EQ(Shown().size(), 1u);  // no advice while restoring defaults
    f.cmdOk.SimulateClick();
  });
  const Settings defaults = ReadSettings();
  for (const char* n : {"GetRowChunkSize", "KeepCacheSynched", "StopFillingCachesOnExit",
                        "QueuedWorkTimechunk", "QueuedWorkTimeInterval", "LogLevel", "LogMaxSizeKB",
                        "LogPath", "ShowPLH2Buttons", "UniqueEmailAddresses", "CacheContactFolders"})
    EXPECT_EQ(working.Get(n).AsString(), defaults.Get(n).AsString()) << n;
  // Neither the machine-wide box nor the processing delay is a default's business.
  EXPECT_TRUE(working.Bool("MultiUser"));
  EXPECT_EQ(working.Long("ProcessingDelay"), 3000);
}

// Defaults mark the dialog changed exactly when they change what it would
// store, the shown log path and the sub-dialogs' values included; OK then
// stores the default.
TEST_F(frmAdvancedTest, DefaultsEnableOkOnlyWhenTheyChangeSomething) {
  // One setting off its default per row. For the null row, Defaults changes nothing, so OK stays
  // disabled and Cancel is used.
  struct Row {
    const char* setting;  // the one setting off its default; none: all at their defaults
    com::Variant value;
  };
  const Row rows[] = {
      {nullptr, {}},
      {"ShowPLH2Buttons", true},
      {"KeepCacheSynched", false},
      {"StopFillingCachesOnExit", true},
      {"GetRowChunkSize", std::int16_t{50}},
      {"QueuedWorkTimeInterval", 20},
      {"LogPath", scratch.Root()},
  };
  const Settings defaults = ReadSettings();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.setting ? row.setting : "all at their defaults");
    // Reset to the defaults each row so only this row's setting differs.
    working = ReadSettings();
    if (row.setting) working.Let(row.setting, row.value);
    page.calls = 0;
    Answer(win::vbOK);
    Open([&](frmAdvanced& f) {
      f.cmdDefault.SimulateClick();
      EXPECT_EQ(f.cmdOk.Enabled(), row.setting != nullptr);
      (f.cmdOk.Enabled() ? f.cmdOk : f.cmdCancel).SimulateClick();
    });
    EXPECT_EQ(page.calls, row.setting ? 1 : 0);
    if (row.setting) {
      EXPECT_EQ(working.Get(row.setting).AsString(), defaults.Get(row.setting).AsString());
    }
  }
}

// Answering Cancel to the defaults question leaves the slider at level 3's position and OK
// disabled.
TEST_F(frmAdvancedTest, CancellingDefaultsChangesNothing) {
  working.Let("LogLevel", 3);
  Answer(win::vbCancel);
  Open([&](frmAdvanced& f) {
    f.cmdDefault.SimulateClick();
    EXPECT_EQ(f.sldLogLevel.Value(), 0);
    EXPECT_FALSE(f.cmdOk.Enabled());
    f.cmdCancel.SimulateClick();
  });
}

// With the add-in failing from the start, Initialize stops part-way. OK then stays disabled
// through later clicks, and clicking it writes nothing. The logged error's trail names Initialize.
TEST_F(frmAdvancedTest, AFailedInitializeIsLoggedAndNeverWrites) {
  // The add-in stops answering half-way through loading the controls.
  addin->utilsMissing = true;
  working.Let("MultiUser", true);
  const std::string path = working.Text("LogPath");
  Open([&](frmAdvanced& f) {
    EXPECT_FALSE(f.cmdOk.Enabled());
    f.chkErrReporting.SimulateClick();
    f.chkAllUsers.SimulateClick();
    EXPECT_FALSE(f.cmdOk.Enabled());
    f.cmdOk.SimulateClick();
  });
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, com::errObjectNotSet);
  EXPECT_NE(log.errors[0].PropogationTrail.find("frmAdvanced.Initialize"), std::string::npos);
  EXPECT_TRUE(working.Bool("MultiUser"));
  EXPECT_EQ(working.Text("LogPath"), path);
  EXPECT_EQ(page.calls, 0);
}

TEST_F(frmAdvancedTest, TheLocationBrowserPicksTheLogFolder) {
  auto& browsers = win::FolderBrowsers::Instance();
  const std::string elsewhere = scratch.Path("logs");
  // The trailing slash is dropped when stored, and the shown path adds the database's file name.
  browsers.QueueAnswer(elsewhere + "/");
  Open([&](frmAdvanced& f) {
    // Email stays disabled while the chosen folder holds no database.
    EXPECT_FALSE(f.cmdEmail.Enabled());  // no database yet
    f.cmdLocation.SimulateClick();
    EXPECT_EQ(f.txtLogPath.Text(), elsewhere + "/PLHERRORS.MDB");
    EXPECT_TRUE(f.cmdOk.Enabled());
    f.cmdOk.SimulateClick();
  });
  ASSERT_EQ(browsers.ShownDialogs().size(), 1u);
  EXPECT_EQ(browsers.ShownDialogs()[0].prompt, modResourceAccess::GetResString(2529));
  EXPECT_EQ(browsers.ShownDialogs()[0].startFolder, scratch.Root());
  EXPECT_NE(browsers.ShownDialogs()[0].owner, 0);
  EXPECT_EQ(working.Text("LogPath"), elsewhere);

  // A folder that holds a database enables Email; cancelling the browser
  // changes nothing; a browser that cannot be created is logged.
  std::filesystem::create_directory(scratch.Path("logs2"));
  scratch.Make("logs2/PLHERRORS.MDB");
  browsers.QueueAnswer(scratch.Path("logs2"));
  Open([&](frmAdvanced& f) {
    f.cmdLocation.SimulateClick();
    EXPECT_TRUE(f.cmdEmail.Enabled());
    f.cmdLocation.SimulateClick();
    EXPECT_EQ(f.txtLogPath.Text(), scratch.Path("logs2/PLHERRORS.MDB"));
    browsers.SetAvailable(false);
    f.cmdLocation.SimulateClick();
    f.cmdCancel.SimulateClick();
  });
  EXPECT_EQ(browsers.ShownDialogs().size(), 3u);
  EXPECT_TRUE(log.Names("Could not create browse dialog in cmdLocation_Click"));
  EXPECT_EQ(working.Text("LogPath"), elsewhere);
}

}  // namespace
}  // namespace options::testing
