// The add-in library, loaded as the mail client loads it, offers its classes
// by ProgID, exports nothing of its support library, and logs through the
// error-log server installed beside it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/registry/Registry.h"
#include "host/win/FileVersionInfo.h"
#include "testsupport/ScratchFolder.h"

TEST(ParleyholdLibraryTest, ClassesAreCreatableOnceTheLibraryIsLoaded) {
  void* lib = dlopen(PARLEYHOLD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  reg::Registry::Instance().Reset();
  auto settings = com::CreateObject("Parleyhold.RegSettings");
  com::CallByName(settings, "Read", {true, false, false});
  EXPECT_EQ(com::CallByName(settings, "LogMaxSizeKB").AsLong(), 2048);
  EXPECT_TRUE(com::IsClassRegistered("{C943FDC2-BC72-4288-A2AD-DE4DCEFEE3BF}"));
  EXPECT_TRUE(com::IsClassRegistered("Parleyhold.FolderSetting"));
  EXPECT_EQ(com::CreateObject("Parleyhold.WordLetterHandler")->TypeName(), "WordLetterHandler");
  // Its file answers with this build's version wherever it is looked for.
  win::FixedFileVersion v;
  ASSERT_TRUE(win::GetFileVersion("/opt/plh/Parleyhold.dll", v));
  EXPECT_EQ(v.FileVersionMS, (std::uint32_t{PLH_VERSION_MAJOR} << 16) | std::uint32_t{PLH_VERSION_MINOR});
  EXPECT_EQ(v.FileVersionLS, std::uint32_t{PLH_VERSION_REVISION});
  // The support library's procedures stay private to the deliverable.
  EXPECT_EQ(dlsym(lib, "_ZN12KeyGenerator11GenerateKeyEv"), nullptr);
}

namespace {

// The program at the other end of a Unix socket.
std::string PeerProgram(const std::string& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ucred cred{};
  socklen_t len = sizeof cred;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
                  getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
  close(fd);
  if (!ok) return {};
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/" + std::to_string(cred.pid) + "/exe", ec).string();
}

}  // namespace

// Installed, the add-in starts the error-log server that lies beside it and
// no other one: without a server program there, there is no logger, whatever
// else the machine holds.
TEST(ParleyholdLibraryTest, TheErrorLogServerIsTheProgramInstalledBesideTheLibrary) {
  testsupport::ScratchFolder scratch;
  const std::filesystem::path root = std::filesystem::canonical(scratch.Root());
  const std::filesystem::path installed = root / "Parleyhold";
  std::filesystem::create_directories(installed);
  std::filesystem::create_directories(root / "run");
  std::filesystem::copy_file(PARLEYHOLD_LIBRARY, installed / "libParleyhold.so");
  const std::string socketPath = (root / "run/faultbook/socket").string();

  // In a process of its own, as the mail client would load it, with the
  // user's socket in the scratch folder: 0 when the logger is served by the
  // program beside the library, 1 when there is no logger.
  auto loggerServedBy = [&] {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
      setenv("TMPDIR", root.c_str(), 1);
      if (!dlopen((installed / "libParleyhold.so").c_str(), RTLD_NOW | RTLD_LOCAL)) _exit(3);
      try {
        auto logger = com::CreateObject("{C943FDC2-BC72-4288-A2AD-DE4DCEFEE3BF}");
        _exit(PeerProgram(socketPath) == (installed / "faultbook").string() ? 0 : 2);
      } catch (const com::Error&) {
        _exit(1);
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(loggerServedBy(), 1) << "no server beside the library: none is started";
  std::filesystem::copy_file(FAULTBOOK_PROGRAM, installed / "faultbook");
  EXPECT_EQ(loggerServedBy(), 0) << "the server beside the library";

  // The server ends with its last client; then the folder can go.
  const int lock = open((socketPath + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  if (lock >= 0) {
    flock(lock, LOCK_EX);
    close(lock);
  }
}
