// The control library, loaded as the mail client loads it, offers the
// error-log server's class and exports nothing of its support library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/com/Object.h"

TEST(ParleyviewLibraryTest, LoadsWithItsClassesAndKeepsItsSupportLibraryToItself) {
  com::UnregisterClass("Faultbook.TVLDBLogger");
  void* lib = dlopen(PARLEYVIEW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_TRUE(com::IsClassRegistered("Faultbook.TVLDBLogger"));
  EXPECT_EQ(dlsym(lib, "_ZN12KeyGenerator11GenerateKeyEv"), nullptr);
  EXPECT_EQ(dlsym(lib, "_ZN8ExtLabel10SetCaptionERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
            nullptr);
}
