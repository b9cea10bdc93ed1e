// The screen that forms show on: which kind of surface controls draw on
// (test surfaces, unless switched to raster surfaces for real fonts), and
// its resolution.
#pragma once

#include <cstdint>
#include <memory>

#include "host/forms/Surface.h"

namespace forms::Screen {

inline constexpr std::int32_t TwipsPerPixelX = 15;
inline constexpr std::int32_t TwipsPerPixelY = 15;
// The width of a vertical scroll bar in pixels, as the system's metrics give
// it: what a layout keeps free beside a list that may draw one.
inline constexpr std::int32_t VerticalScrollBarWidth = 17;

enum class Kind { Test, Raster };

Kind SurfaceKind();
void SetSurfaceKind(Kind K);

// A new surface of the screen's kind for a control to draw on.
std::unique_ptr<Surface> NewSurface(std::int32_t Width, std::int32_t Height);
// For measuring text outside a paint, as a label that sizes itself does.
Surface& Metrics();

// Switches the kind for one scope.
class ScopedSurfaceKind {
 public:
  explicit ScopedSurfaceKind(Kind K) : m_Old(SurfaceKind()) { SetSurfaceKind(K); }
  ~ScopedSurfaceKind() { SetSurfaceKind(m_Old); }
  ScopedSurfaceKind(const ScopedSurfaceKind&) = delete;
  ScopedSurfaceKind& operator=(const ScopedSurfaceKind&) = delete;

 private:
  Kind m_Old;
};

}  // namespace forms::Screen
