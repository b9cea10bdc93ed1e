/*
 * Keeps, for the process, which kind of surface to make and a 1-by-1 surface for measuring text,
 * made lazily. Switching kind drops that surface, so the next Metrics call makes one of the new
 * kind.
 */
#include "host/forms/Screen.h"

#include "host/forms/RasterSurface.h"
#include "host/forms/TestSurface.h"

namespace forms::Screen {

namespace {
struct State {
  Kind kind = Kind::Test;
  std::unique_ptr<Surface> metrics;
};
State& Current() {
  static State s;
  return s;
}
}  // namespace

Kind SurfaceKind() {
  return Current().kind;
}

void SetSurfaceKind(Kind K) {
  // Setting the same kind keeps the cached surface.
  if (Current().kind == K) return;
  Current().kind = K;
  Current().metrics.reset();
}

std::unique_ptr<Surface> NewSurface(std::int32_t Width, std::int32_t Height) {
  if (Current().kind == Kind::Raster) return std::make_unique<RasterSurface>(Width, Height);
  return std::make_unique<TestSurface>(Width, Height);
}

Surface& Metrics() {
  auto& s = Current();
  if (!s.metrics) s.metrics = NewSurface(1, 1);
  return *s.metrics;
}

}  // namespace forms::Screen
