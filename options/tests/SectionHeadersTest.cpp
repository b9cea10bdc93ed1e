// Every section header of the options page and its dialogs shows its whole
// icon: the pictures of the windows hold, under each header's caption, the
// icon's own 32 by 32 pixels laid over the header's background.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/OptionsSection.h"
#include "host/forms/FormPicture.h"
#include "host/forms/ModalDriver.h"
#include "host/win/Picture.h"
#include "options/frmAdvanced.h"
#include "options/frmEditFolderset.h"
#include "options/frmSharedFolders.h"
#include "options/frmTrackingOptions.h"
#include "options/tests/PageFixture.h"

namespace options {
namespace {

class SectionHeadersTest : public PageFixture {
 protected:
  // Each header of the window shows its icon pixel for pixel; returns how
  // many headers it found.
  static int ExpectIconsWhole(forms::Form& f) {
    const auto picture = forms::DrawForm(f);
    int headers = 0;
    for (const auto& drawn : picture->DrawnControls()) {
      const auto* header = dynamic_cast<const OptionsSection*>(drawn.control);
      if (!header) continue;
      ++headers;
      const auto icon = header->Picture();
      EXPECT_NE(icon, nullptr) << header->Name();
      if (!icon) continue;
      const forms::Rgb back = forms::Resolve(header->BackColor());
      const auto left = static_cast<std::int32_t>(drawn.left + header->imgImage.Left());
      const auto top = static_cast<std::int32_t>(drawn.top + header->imgImage.Top());
      int wrong = 0;
      for (std::int32_t y = 0; y < icon->Height(); ++y)
        for (std::int32_t x = 0; x < icon->Width(); ++x) {
          const std::uint32_t px = icon->PixelAt(x, y);
          const std::uint32_t alpha = px & 0xFF;
          // The icon's pixel laid over the background, as the surface blends it.
          const auto over = [&](int shift, std::uint8_t under) {
            const std::uint32_t c = (px >> shift) & 0xFF;
            return static_cast<int>((c * alpha + under * (255 - alpha) + 127) / 255);
          };
          const forms::Rgb shown = picture->PixelAt(left + x, top + y);
          if (std::abs(shown.r - over(24, back.r)) > 1 || std::abs(shown.g - over(16, back.g)) > 1 ||
              std::abs(shown.b - over(8, back.b)) > 1)
            ++wrong;
        }
      EXPECT_EQ(wrong, 0) << f.Caption() << ": the icon of " << header->Name();
    }
    return headers;
  }
  forms::ModalDriver& driver = forms::ModalDriver::Instance();
};

TEST_F(SectionHeadersTest, EveryHeaderShowsItsWholeIcon) {
  auto& page = OpenOptions();
  EXPECT_EQ(ExpectIconsWhole(pageObject->Window()), 3);
  int found = 0;
  driver.QueueFor<frmTrackingOptions>([&](frmTrackingOptions& f) {
    found += ExpectIconsWhole(f);
    f.cmdCancel.SimulateClick();
  });
  ASSERT_TRUE(page.cmdTracking.SimulateClick());
  driver.QueueFor<frmAdvanced>([&](frmAdvanced& f) {
    found += ExpectIconsWhole(f);
    f.cmdCancel.SimulateClick();
  });
  ASSERT_TRUE(page.cmdAdvanced.SimulateClick());
  driver.QueueFor<frmEditFolderset>([&](frmEditFolderset& f) {
    found += ExpectIconsWhole(f);
    f.cmdShared.SimulateClick();
    f.cmdCancel.SimulateClick();
  });
  driver.QueueFor<frmSharedFolders>([&](frmSharedFolders& f) {
    found += ExpectIconsWhole(f);
    f.cmdCancel.SimulateClick();
  });
  ASSERT_TRUE(page.gd.SimulateClick(1, 0));
  ASSERT_TRUE(page.cmdChange.SimulateClick());
  // The thirteen headers of the page and its dialogs.
  EXPECT_EQ(found, 10);
  EXPECT_EQ(driver.Pending(), 0u);
}

}  // namespace
}  // namespace options
