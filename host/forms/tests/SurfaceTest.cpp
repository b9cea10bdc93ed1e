// The two drawing surfaces: fixed measures and a record for tests, real
// fonts and pixels for pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/com/ErrorNumberOf.h"
#include "host/forms/Color.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"
#include "host/forms/RasterSurface.h"
#include "host/forms/TestSurface.h"
#include "host/win/Picture.h"
#include "testsupport/Pictures.h"

namespace {

using forms::DrawOp;
using forms::Font;
using forms::OleColor;

TEST(SurfaceTest, TheTestSurfaceMeasuresFixedWidthsAndRecordsWhereTextWent) {
  forms::TestSurface s(200, 100);
  Font bold;
  bold.Bold = true;
  EXPECT_EQ(s.TextWidth(Font{}, "abc"), 18);
  EXPECT_EQ(s.TextWidth(bold, "abc"), 21);
  EXPECT_EQ(s.TextWidth(Font{}, "\xC3\xA9t\xC3\xA9"), 18);  // characters, not bytes
  EXPECT_EQ(s.TextHeight(Font{}, "x"), 13);
  s.DrawText(Font{}, forms::RGB(1, 2, 3), 5, 6, "gone");
  s.Clear(forms::vbWhite);  // the whole surface: what was drawn is gone
  {
    forms::Surface::Area child(s, 10, 20, 50, 50);
    s.DrawText(bold, forms::vbWindowText, 1, 2, "hi");
  }
  s.DrawText(Font{}, forms::vbWindowText, 1, 2, "top");
  const auto texts = s.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "hi");
  EXPECT_EQ(texts[0].x, 11);  // moved to the child's origin
  EXPECT_EQ(texts[0].y, 22);
  EXPECT_TRUE(texts[0].font.Bold);
  EXPECT_EQ(texts[1].x, 1);
  EXPECT_EQ(s.Ops().front().kind, DrawOp::Kind::Clear);
}

TEST(SurfaceTest, SystemColoursResolveByTheSchemeAndPlainOnesByTheirBytes) {
  EXPECT_EQ(forms::Resolve(forms::RGB(10, 20, 30)), (forms::Rgb{10, 20, 30}));
  EXPECT_EQ(forms::Resolve(0xFF0000), (forms::Rgb{0, 0, 255}));  // blue in the high byte
  EXPECT_EQ(forms::Resolve(forms::vbWindowBackground), (forms::Rgb{255, 255, 255}));
  EXPECT_EQ(forms::Resolve(forms::vbButtonText), (forms::Rgb{0, 0, 0}));
  EXPECT_EQ(forms::Resolve(forms::SystemColor(200)), (forms::Rgb{0, 0, 0}));  // unknown index
}

bool AnyPixelIs(const forms::RasterSurface& s, forms::Rgb c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (s.PixelAt(x, y) == c) return true;
  return false;
}

TEST(SurfaceTest, TheRasterSurfaceDrawsRealTextInsideItsArea) {
  forms::RasterSurface s(120, 40);
  Font f;
  Font bold = f;
  bold.Bold = true;
  EXPECT_GT(s.TextWidth(f, "Tracking"), 30);
  EXPECT_GT(s.TextWidth(bold, "Tracking"), s.TextWidth(f, "Tracking"));
  EXPECT_LT(s.TextWidth(f, "iiii"), s.TextWidth(f, "WWWW"));  // proportional
  EXPECT_GT(s.TextHeight(f, " "), 8);
  {
    forms::Surface::Area half(s, 0, 0, 60, 40);
    s.DrawText(f, forms::vbBlack, 2, 2, "WWWWWWWWWWWWWWWWWWWWWW");
  }
  EXPECT_TRUE(AnyPixelIs(s, forms::Rgb{0, 0, 0}, 0, 0, 60, 40));
  EXPECT_FALSE(AnyPixelIs(s, forms::Rgb{0, 0, 0}, 60, 0, 120, 40));  // clipped at the area's edge
}

// The average character width of a face, per em: the font tables' measure,
// the widths of the lower-case letters and the space weighted by how often
// they occur in English text.
double AverageWidthPerEm(forms::Surface& s, const Font& f) {
  static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                       56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
  double sum = 0;
  for (int i = 0; i < 26; ++i)
    sum += s.TextWidth(f, std::string(1, static_cast<char>('a' + i))) * kWeights[i];
  sum += s.TextWidth(f, " ") * kWeights[26];
  const double em = f.Size * 96.0 / 72.0;
  return sum / 1000.0 / em;
}

TEST(SurfaceTest, TheDialogFaceTakesTheWidthOfTheFaceItStandsFor) {
  forms::RasterSurface s(1, 1);
  Font dialog;  // the forms' own face
  dialog.Size = 150;
  EXPECT_EQ(dialog.Name, "Tahoma");
  // Tahoma's tables give 1000 units of a 2048-unit em; DejaVu Sans, which
  // draws it, 1038, and keeps them when it is asked for by its own name.
  EXPECT_NEAR(AverageWidthPerEm(s, dialog), 1000.0 / 2048.0, 0.005);
  Font dejavu = dialog;
  dejavu.Name = "DejaVu Sans";
  EXPECT_NEAR(AverageWidthPerEm(s, dejavu), 1038.0 / 2048.0, 0.005);
}

TEST(SurfaceTest, ItNotesEachTextWithItsControlAndWhetherItFitsTheArea) {
  forms::Form f;
  forms::Label label(f, "lbl");
  forms::TestSurface s(200, 100);
  s.DrawText(Font{}, forms::vbBlack, 2, 2, "free");
  {
    forms::Surface::Area area(s, 10, 20, 30, 20);  // five characters wide
    s.MarkControl(label);
    s.DrawText(Font{}, forms::vbBlack, 0, 0, "fits!");
    {
      forms::Surface::Area inner(s, 0, 0, 12, 20);  // an area inside the control's
      s.DrawText(Font{}, forms::vbBlack, 0, 0, "cut");
    }
    s.DrawEmbossing(Font{}, forms::vbWhite, 1, 1, "fits!");  // no text of its own
    s.DrawText(Font{}, forms::vbBlack, 0, 10, "lower");      // 13 high from 10: past the bottom
  }
  ASSERT_EQ(s.DrawnControls().size(), 1u);
  EXPECT_EQ(s.DrawnControls()[0].control->Name(), "lbl");
  EXPECT_EQ(s.DrawnControls()[0].left, 10);
  EXPECT_EQ(s.DrawnControls()[0].bottom, 40);
  const auto& texts = s.DrawnTexts();
  ASSERT_EQ(texts.size(), 4u);
  const struct {
    const char* text;
    bool cut;
    std::ptrdiff_t control;
  } expected[] = {{"free", false, -1}, {"fits!", false, 0}, {"cut", true, 0}, {"lower", true, 0}};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(texts[i].text, expected[i].text);
    EXPECT_EQ(texts[i].cut, expected[i].cut);
    EXPECT_EQ(texts[i].control, expected[i].control);
  }
  EXPECT_EQ(texts[1].left, 10);
  EXPECT_EQ(texts[1].right, 40);
  s.Clear(forms::vbWhite);  // the whole surface: forgotten
  EXPECT_TRUE(s.DrawnTexts().empty());
  EXPECT_TRUE(s.DrawnControls().empty());
}

TEST(SurfaceTest, APictureWrittenAsPngReadsBackPixelForPixel) {
  const auto dir = std::filesystem::path(PLH_PICTURES_DIR);
  std::filesystem::create_directories(dir);
  forms::RasterSurface s(30, 20, forms::vbButtonFace);
  s.FillRect(5, 5, 10, 10, forms::RGB(200, 10, 10));
  s.DrawLine(0, 19, 29, 19, forms::vbHighlight, 1);
  const auto path = (dir / "surface-roundtrip.png").string();
  s.SavePng(path);
  const auto back = testsupport::ReadPng(path);
  ASSERT_EQ(back->Width(), 30);
  ASSERT_EQ(back->Height(), 20);
  EXPECT_EQ(back->PixelAt(7, 7), 0xC80A0AFFu);
  EXPECT_EQ(back->PixelAt(0, 0), 0xF0F0F0FFu);
  EXPECT_EQ(back->PixelAt(12, 19), 0x0078D7FFu);
  EXPECT_EQ(com::ErrorNumberOf([&] { s.SavePng((dir / "no-such-folder" / "x.png").string()); }), 75);

  // The same bytes in memory, for a caller that writes them its own way.
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(s.Png() == std::string(std::istreambuf_iterator<char>(file), {}));
  EXPECT_EQ(com::ErrorNumberOf([] { forms::RasterSurface(0, 0).Png(); }), 75);
}

}  // namespace
