// Every standard control, and a whole form, drawn with real fonts to PNG
// files in the tests' pictures folder, for a person to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/FormPicture.h"
#include "host/forms/Frame.h"
#include "host/forms/Grid.h"
#include "host/forms/Image.h"
#include "host/forms/ImageList.h"
#include "host/forms/Label.h"
#include "host/forms/Line.h"
#include "host/forms/ListView.h"
#include "host/forms/OptionButton.h"
#include "host/forms/PictureBox.h"
#include "host/forms/ProgressBar.h"
#include "host/forms/Screen.h"
#include "host/forms/Slider.h"
#include "host/forms/TextBox.h"
#include "host/forms/TreeView.h"
#include "host/win/Picture.h"
#include "testsupport/Pictures.h"

namespace {

// Builds a square picture of side by side pixels, all one opaque colour.
std::shared_ptr<win::Picture> Swatch(int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px;
  // Appends each pixel as r, g, b and alpha 255, four bytes a pixel.
  for (int i = 0; i < side * side; ++i) px.insert(px.end(), {r, g, b, 255});
  return std::make_shared<win::Picture>(side, side, std::move(px));
}

// One of each standard control, laid out like a small options dialog.
struct Showcase : forms::Form {
  forms::ImageList iml;
  forms::Label lbl{*this, "Label"};
  forms::TextBox txt{*this, "TextBox"};
  forms::CheckBox chk{*this, "CheckBox"};
  forms::Frame fra{*this, "Frame"};
  forms::OptionButton opt1{fra, "OptionButton"};
  forms::OptionButton opt2{fra, "OptionButton2"};
  forms::CommandButton cmd{*this, "CommandButton"};
  forms::Image img{*this, "Image"};
  forms::Line lin{*this, "Line"};
  forms::Grid gd{*this, "Grid"};
  forms::TreeView tv{*this, "TreeView"};
  forms::Slider sld{*this, "Slider"};
  forms::PictureBox pic{*this, "PictureBox"};
  forms::ListView lv{*this, "ListView"};
  forms::ProgressBar bar{*this, "ProgressBar"};

  // Places every control and gives it content, so that each one draws something in the picture.
  Showcase() {
    SetCaption("Every control");
    SetWidth(520);
    SetHeight(400);
    lbl.Move(8, 8, 240, 30);
    lbl.SetCaption("Select where the add-in will look for items to log.");
    txt.Move(8, 44, 160, 21);
    txt.SetText("contacts, clients");
    chk.Move(8, 72, 200, 17);
    chk.SetCaption("Scan Inbox at startup");
    chk.SetValue(forms::vbChecked);
    fra.Move(8, 96, 240, 64);
    fra.SetCaption("Logging Method");
    opt1.Move(10, 18, 200, 17);
    opt1.SetCaption("Default");
    opt1.SetValue(true);
    opt2.Move(10, 38, 200, 17);
    opt2.SetCaption("Monitor only these folders...");
    cmd.Move(8, 168, 75, 23);
    cmd.SetCaption("OK");
    cmd.SetDefault(true);
    img.Move(96, 166, 32, 32);
    img.SetPicture(Swatch(32, 60, 120, 210));
    lin.SetX1(140);
    lin.SetY1(180);
    lin.SetX2(248);
    lin.SetY2(180);
    lin.SetBorderColor(forms::vbButtonShadow);
    lin.SetBorderWidth(2);
    gd.Move(8, 204, 240, 80);
    gd.SetCols(3);
    gd.SetFixedCols(0);
    gd.SetTextMatrix(0, 0, "Public Contacts");
    gd.SetTextMatrix(0, 1, "Journal");
    gd.SetTextMatrix(0, 2, "Email");
    gd.SetTextMatrix(1, 0, "Clients");
    gd.SetTextMatrix(1, 1, "Client Journal");
    gd.SetTextMatrix(1, 2, "(none)");
    // All three columns get the same width.
    for (int c = 0; c < 3; ++c) gd.SetColWidth(c, 1180);
    iml.Add("@1", Swatch(16, 240, 196, 80));
    tv.SetImageList(&iml);
    tv.SetCheckboxes(true);
    tv.Move(260, 8, 240, 150);
    // Add returns the new node, which then serves as the parent for the two children below.
    auto& store = tv.Add(nullptr, forms::tvwLast, "s", "Mailbox - Dana", 1);
    tv.Add(&store, forms::tvwChild, "i", "Inbox", 1).SetChecked(true);
    tv.Add(&store, forms::tvwChild, "t", "Sent Items", 1);
    // Expanding the store makes its children visible in the picture.
    store.SetExpanded(true);
    tv.SetSelectedItem(&tv.Item("i"));
    sld.Move(260, 168, 240, 30);
    // A value of 8 lies inside the range 2 to 30.
    sld.SetRange(2, 30);
    sld.SetValue(8);
    pic.Move(260, 204, 60, 60);
    pic.SetPicture(Swatch(24, 210, 60, 50));
    lv.Move(330, 204, 170, 80);
    lv.AddColumnHeader("Tasks");
    lv.Add("@1", "Scan Inbox");
    bar.Move(260, 292, 240, 20);
    bar.SetValue(60);
  }
};

// Pixels that differ from the background the picture was started with.
std::size_t Drawn(const win::Picture& p, forms::OleColor background) {
  // Packs the background as red, green, blue and alpha from the high byte down, to compare with
  // PixelAt; for example red 1, green 2, blue 3 gives 0x010203FF.
  const forms::Rgb c = forms::Resolve(background);
  const std::uint32_t bg =
      (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | 0xFF;
  std::size_t n = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) n += p.PixelAt(x, y) != bg;
  return n;
}

TEST(PictureTest, EveryControlAndTheWholeFormDrawToPicturesThatAreNotBlank) {
  // PLH_PICTURES_DIR comes from the build; create_directories does nothing if the folder already
  // exists.
  const auto dir = std::filesystem::path(PLH_PICTURES_DIR);
  std::filesystem::create_directories(dir);
  // The screen measures with the fonts the picture is drawn with, so that
  // labels that size themselves fit.
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  Showcase f;
  // Shown first, so the controls are loaded and laid out before they are drawn.
  f.Show();
  // Each control goes to a file named after it and is read back; its width must match its bounds,
  // and at least one pixel must differ from its parent's background.
  for (forms::Control* c : f.AllControls()) {
    SCOPED_TRACE(c->Name());
    const auto path = (dir / (c->Name() + ".png")).string();
    forms::SaveControlPicture(*c, path);
    const auto back = testsupport::ReadPng(path);
    EXPECT_EQ(back->Width(), static_cast<std::int32_t>(c->Bounds().width));
    EXPECT_GT(Drawn(*back, c->Parent().AmbientBackColor()), 0u);
  }
  const auto path = (dir / "Showcase.png").string();
  forms::SaveFormPicture(f, path);
  const auto back = testsupport::ReadPng(path);
  // The whole form's picture keeps the 520 by 400 size set in Showcase.
  EXPECT_EQ(back->Width(), 520);
  EXPECT_EQ(back->Height(), 400);
  EXPECT_GT(testsupport::DistinctColours(*back), 20u);  // text drawn with smoothed edges
}

// A dialog whose texts show whole or not, each for a reason of its own.
struct Crowded : forms::Form {
  forms::Label fits{*this, "fits"};
  forms::Label wraps{*this, "wraps"};
  forms::Label under{*this, "under"};
  forms::CheckBox over{*this, "over"};
  forms::CommandButton narrow{*this, "narrow"};
  forms::TextBox path{*this, "path"};
  forms::Grid table{*this, "table"};
  // Sets up each control either to hide part of its text for one reason or, as with fits, path and
  // the grid's rows, not to report any.
  Crowded() {
    SetBorderStyle(forms::vbFixedDialog);
    SetWidth(300);
    SetHeight(260);
    SetCaption("A caption far too long for the title bar of so narrow a window");
    fits.Move(8, 8, 280, 17);
    fits.SetCaption("Short and sweet.");
    wraps.Move(8, 30, 120, 17);  // one line high, two lines of text
    wraps.SetCaption("A caption that needs two lines here.");
    under.Move(8, 60, 280, 34);
    under.SetCaption("Two lines of room, the second one under the check box below it.");
    // Over spans 76 to 96 and under's second line runs from 77 to 94, so the check box covers that
    // line.
    over.Move(8, 76, 280, 20);
    over.SetCaption("Over");
    // A 40-pixel button cannot show a single word it has no place to break.
    narrow.Move(8, 110, 40, 23);
    narrow.SetCaption("Unbreakable");
    path.Move(8, 140, 100, 21);
    path.SetText("\\Mailbox - Ann\\Inbox\\A folder deep down with a long name");
    table.Move(8, 170, 200, 50);
    table.SetFixedCols(0);
    // Both columns get the same width, narrower than the long header and the long name.
    for (std::int32_t c = 0; c < 2; ++c) table.SetColWidth(c, 1400);
    table.SetTextMatrix(0, 0, "Name");
    table.SetTextMatrix(0, 1, "A header far wider than its column");
    table.SetTextMatrix(1, 0, "A name far wider than its column");
    // The tab separates the new row's two cells.
    table.AddItem("Row two\tx");
  }
};

TEST(PictureTest, ATextCutByItsControlsEdgeOrCoveredByAnotherControlIsHidden) {
  Crowded f;
  // The form is never shown; HiddenTexts works from the layout alone.
  const auto hidden = forms::HiddenTexts(f);
  std::vector<std::string> found;
  for (const auto& h : hidden)
    found.push_back(h.control + ": " + h.text + (h.coveredBy.empty() ? "" : " / " + h.coveredBy));
  ASSERT_FALSE(found.empty());
  // The form's own entry has an empty control name, so it reads ": " followed by the caption.
  EXPECT_EQ(found.front(), ": " + f.Caption());  // the title bar ends before the close box
  // The label's second line, the word wider than its button, the line under the check box, and the
  // grid's header wider than its column; the text box's text and the grid's rows scroll, and the short
  // label fits.
  const std::vector<std::string> rest(found.begin() + 1, found.end());
  // On failure, prints every entry found.
  ASSERT_EQ(rest.size(), 4u) << ::testing::PrintToString(found);
  EXPECT_TRUE(rest[0].starts_with("wraps: ")) << rest[0];
  EXPECT_TRUE(rest[1].starts_with("under: ") && rest[1].ends_with(" / over")) << rest[1];
  EXPECT_EQ(rest[2], "narrow: Unbreakable");
  EXPECT_EQ(rest[3], "table: A header far wider than its column");
}

}  // namespace
