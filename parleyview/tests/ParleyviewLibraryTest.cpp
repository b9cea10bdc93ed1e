// The control library, loaded as the mail client loads it, offers the
// error-log server's class and exports nothing of its support library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/com/Object.h"
#include "testsupport/LoadedLibrary.h"

TEST(ParleyviewLibraryTest, LoadsWithItsClassesAndKeepsItsSupportLibraryToItself) {
  ASSERT_FALSE(com::IsClassRegistered("Faultbook.TVLDBLogger"));
  {
    testsupport::LoadedLibrary library(PARLEYVIEW_LIBRARY);
    ASSERT_TRUE(library.Loaded()) << library.Why();
    EXPECT_TRUE(com::IsClassRegistered("Faultbook.TVLDBLogger"));
    void* lib = dlopen(PARLEYVIEW_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_EQ(dlsym(lib, "_ZN12KeyGenerator11GenerateKeyEv"), nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN8ExtLabel10SetCaptionERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
              nullptr);
    dlclose(lib);
  }
  // Unloaded, as at the end of the client's process: its classes went with it.
  EXPECT_FALSE(com::IsClassRegistered("Faultbook.TVLDBLogger"));
}
