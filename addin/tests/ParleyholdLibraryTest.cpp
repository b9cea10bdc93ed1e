// The add-in library, loaded as the mail client loads it, offers its classes
// by ProgID and exports nothing of its support library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/com/Object.h"
#include "host/registry/Registry.h"
#include "host/win/FileVersionInfo.h"

TEST(ParleyholdLibraryTest, ClassesAreCreatableOnceTheLibraryIsLoaded) {
  void* lib = dlopen(PARLEYHOLD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  reg::Registry::Instance().Reset();
  auto settings = com::CreateObject("Parleyhold.RegSettings");
  com::CallByName(settings, "Read", {true, false, false});
  EXPECT_EQ(com::CallByName(settings, "LogMaxSizeKB").AsLong(), 2048);
  EXPECT_TRUE(com::IsClassRegistered("{C943FDC2-BC72-4288-A2AD-DE4DCEFEE3BF}"));
  EXPECT_TRUE(com::IsClassRegistered("Parleyhold.FolderSetting"));
  // Its file answers with this build's version wherever it is looked for.
  win::FixedFileVersion v;
  ASSERT_TRUE(win::GetFileVersion("/opt/plh/Parleyhold.dll", v));
  EXPECT_EQ(v.FileVersionMS, (std::uint32_t{PLH_VERSION_MAJOR} << 16) | std::uint32_t{PLH_VERSION_MINOR});
  EXPECT_EQ(v.FileVersionLS, std::uint32_t{PLH_VERSION_REVISION});
  // The support library's procedures stay private to the deliverable.
  EXPECT_EQ(dlsym(lib, "_ZN12KeyGenerator11GenerateKeyEv"), nullptr);
}
