// What contact tracking and item logging use of the application object that
// owns them. The application object implements this; tracking knows it by
// nothing else.
#pragma once

#include <memory>

#include "host/com/Event.h"

class PLHUtils;

class ITrackingHost {
 public:
  virtual ~ITrackingHost() = default;

  // The add-in's one utilities object.
  virtual std::shared_ptr<PLHUtils> Utils() = 0;
  // Raised by the kill step: every listener drops its references.
  virtual com::Event<>& KillEvent() = 0;
};
