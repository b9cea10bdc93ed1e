// Pictures of the advanced settings dialog and its two sub-dialogs as they
// show on screen, written to the tests' pictures folder for a person to
// look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/forms/FormPicture.h"
#include "host/forms/Screen.h"
#include "options/tests/AdvancedFixture.h"
#include "testsupport/Pictures.h"

namespace options::testing {
namespace {

class AdvancedPicturesTest : public AdvancedFixture {
 protected:
  void Save(forms::Form& f, const std::string& name) {
    const std::string path = (std::filesystem::path(PLH_PICTURES_DIR) / name).string();
    forms::SaveFormPicture(f, path);
    EXPECT_GT(testsupport::DistinctColours(*testsupport::ReadPng(path)), 20u) << name;
  }
};

TEST_F(AdvancedPicturesTest, EachDialogDrawsWithRealFonts) {
  std::filesystem::create_directories(PLH_PICTURES_DIR);
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  Then<frmCacheAdjust>([&](frmCacheAdjust& c) {
    Save(c, "frmCacheAdjust.png");
    c.cmdCancel.SimulateClick();
  });
  Then<frmBackgroundAdjust>([&](frmBackgroundAdjust& b) {
    Save(b, "frmBackgroundAdjust.png");
    b.cmdCancel.SimulateClick();
  });
  Open([&](frmAdvanced& f) {
    Save(f, "frmAdvanced.png");
    f.cmdAdjCache.SimulateClick();
    f.cmdAdjBackground.SimulateClick();
    f.cmdCancel.SimulateClick();
  });
  EXPECT_EQ(forms::ModalDriver::Instance().Pending(), 0u);
}

}  // namespace
}  // namespace options::testing
