// An object that reports, once every part of the add-in has been killed,
// what it still holds. Objects take part by registering with the utilities
// object (PLHUtils::SetCheckLinger); the application object's kill step runs
// the check once.
#pragma once

class ICheckLinger {
 public:
  virtual ~ICheckLinger() = default;
  virtual void CheckLingeringRefs() = 0;
};
