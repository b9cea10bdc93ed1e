// An object that reports, once every part of the add-in has been killed,
// what it still holds.
#pragma once

class ICheckLinger {
 public:
  virtual ~ICheckLinger() = default;
  virtual void CheckLingeringRefs() = 0;
};
