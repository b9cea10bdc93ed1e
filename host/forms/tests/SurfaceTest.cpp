// The two drawing surfaces: fixed measures and a record for tests, real
// fonts and pixels for pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/com/ErrorNumberOf.h"
#include "host/forms/Color.h"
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
}

}  // namespace
