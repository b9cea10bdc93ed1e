// What a window-message handler offers the subclassing library: how it wants
// the message being processed handled (MsgResponse), and the handler itself
// (WindowProc).
#pragma once

#include <cstdint>

namespace subclass {

class ISubclass {
 public:
  virtual ~ISubclass() = default;
  virtual std::int32_t MsgResponse() = 0;
  virtual void SetMsgResponse(std::int32_t response) = 0;
  virtual std::int32_t WindowProc(std::int32_t hWnd, std::int32_t iMsg, std::int32_t wParam,
                                  std::int32_t lParam) = 0;
};

}  // namespace subclass
