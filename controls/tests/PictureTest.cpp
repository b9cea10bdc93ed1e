// The formatted label and the section header drawn with real fonts, as the
// monitored-folders dialog and the option dialogs show them, written to the
// tests' pictures folder for a person to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/ExtLabel.h"
#include "controls/OptionsSection.h"
#include "host/forms/Form.h"
#include "host/forms/FormPicture.h"
#include "host/forms/Screen.h"
#include "host/win/Picture.h"
#include "support/modResourceAccess.h"
#include "testsupport/Pictures.h"

namespace {

struct Dialog : forms::Form {
  OptionsSection opsLoggingMethod{*this, "opsLoggingMethod"};
  ExtLabel lblInstructions{*this, "lblInstructions"};
  ExtLabel lblHotTip{*this, "lblHotTip"};
  ExtLabel lblDrafts{*this, "lblDrafts"};

  Dialog() {
    SetCaption("Folders to Monitor");
    SetWidth(360);
    SetHeight(300);
    opsLoggingMethod.Move(8, 8, 330, 55);
    lblInstructions.Move(8, 70, 330, 50);
    lblHotTip.Move(8, 126, 330, 70);
    lblDrafts.Move(8, 202, 330, 50);
  }

 protected:
  void Form_Load() override {
    opsLoggingMethod.SetCaption("Logging Method");
    opsLoggingMethod.SetPicture(modResourceAccess::LoadResIcon(2302));
    lblInstructions.SetCaption(
        "Select the folders PLH should monitor from the list below. [b] Changes you make will affect all "
        "users on this machine. [b]");
    // As the hint label looks: light yellow, teal text, centred both ways.
    for (ExtLabel* l : {&lblHotTip, &lblDrafts}) {
      l->SetColorBack(forms::RGB(255, 255, 192));
      l->SetColorText(forms::RGB(0, 128, 128));
      l->SetAlignHorz(1);
      l->SetAlignVert(1);
    }
    lblHotTip.SetCaption(
        "[b] You should not monitor the same public folder on more than one computer.  Alternatively, use "
        "the "
        "Window Tracking mode. [h] Click here [h] for more help. [b]");
    lblDrafts.SetCaption("[b] It is [i] highly [i] recommended you do not monitor the Drafts folder. [b]");
  }
};

std::size_t Colours(const std::string& path) {
  return testsupport::DistinctColours(*testsupport::ReadPng(path));
}

TEST(PictureTest, TheLabelAndTheSectionDrawWithRealFonts) {
  const auto dir = std::filesystem::path(PLH_PICTURES_DIR);
  std::filesystem::create_directories(dir);
  // The screen measures with the fonts the picture is drawn with, so that
  // captions that size themselves fit.
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  Dialog d;
  d.Show();
  struct Row {
    forms::Control* control;
    const char* file;
  };
  const Row rows[] = {
      {&d.opsLoggingMethod, "OptionsSection.png"},
      {&d.lblInstructions, "ExtLabel-instructions.png"},
      {&d.lblHotTip, "ExtLabel-hint.png"},
      {&d.lblDrafts, "ExtLabel-italic.png"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const auto path = (dir / row.file).string();
    forms::SaveControlPicture(*row.control, path);
    EXPECT_GT(Colours(path), 10u);  // smoothed text in more than one colour
  }
  const auto path = (dir / "FoldersToMonitor.png").string();
  forms::SaveFormPicture(d, path);
  EXPECT_GT(Colours(path), 20u);
}

}  // namespace
