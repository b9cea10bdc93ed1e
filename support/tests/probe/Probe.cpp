// A stand-in deliverable: a shared library that links the support library
// and hands out one of its keys.
#include <string>

#include "support/KeyGenerator.h"

extern "C" __attribute__((visibility("default"))) const char* PROBE_NAME() {
  static std::string key;
  key = KeyGenerator::GenerateKey();
  return key.c_str();
}
