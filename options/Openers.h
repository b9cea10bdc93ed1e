// What a dialog knows of the window that opened it. A dialog's OK marks its
// opener changed (SetDirty), up to the options page, which tells the mail
// client that it has changes to apply.
#pragma once

namespace options {

class IDirty {
 public:
  virtual ~IDirty() = default;
  virtual void SetDirty() = 0;
};

// The options page as its tracking options dialog sees it: the scan of all
// monitored folders that the next Apply is to start.
class IOptionsPage : public IDirty {
 public:
  virtual bool SearchAllOnClose() const = 0;
  virtual void SetSearchAllOnClose(bool value) = 0;
  virtual bool SearchAll_StopWhenFound() const = 0;
  virtual void SetSearchAll_StopWhenFound(bool value) = 0;
};

}  // namespace options
