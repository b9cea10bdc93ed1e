#include "host/dao/SmallDisk.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace SmallDisk {

namespace {

std::atomic<std::int64_t> g_Bytes{0};
sqlite3_vfs* g_System = nullptr;
sqlite3_vfs g_Layer;
const char kName[] = "dao-small-disk";

// The file as the layer sees it: its name (which the library keeps until
// the file is closed) and the system's file right behind it.
struct File {
  sqlite3_file base;
  const char* name;
  sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* f) {
  return reinterpret_cast<File*>(f);
}

// The one thing the library's file holds: its methods.
const sqlite3_io_methods*& MethodsOf(sqlite3_file* f) {
  auto& [methods] = *f;
  return methods;
}

// What the files in a folder take together.
std::int64_t FolderBytes(const std::string& folder) {
  std::int64_t used = 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  while (const dirent* entry = readdir(dir)) {
    struct stat st {};
    const std::string path = folder + "/" + entry->d_name;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) used += st.st_size;
  }
  closedir(dir);
  return used;
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  File* file = Of(f);
  sqlite3_file* sys = file->system();
  const std::int64_t bytes = g_Bytes;
  if (bytes > 0 && file->name != nullptr) {
    sqlite3_int64 size = 0;
    if (MethodsOf(sys)->xFileSize(sys, &size) != SQLITE_OK) return SQLITE_IOERR_WRITE;
    const std::int64_t growth = offset + amount - size;
    const std::string name = file->name;
    const auto slash = name.rfind('/');
    if (growth > 0 && slash != std::string::npos &&
        FolderBytes(slash == 0 ? "/" : name.substr(0, slash)) + growth > bytes)
      return SQLITE_FULL;
  }
  return MethodsOf(sys)->xWrite(sys, data, amount, offset);
}

int Close(sqlite3_file* f) {
  sqlite3_file* sys = Of(f)->system();
  return MethodsOf(sys) ? MethodsOf(sys)->xClose(sys) : SQLITE_OK;
}

// Every other method goes to the system's file as it is.
template <auto Method, typename... Args>
int Forward(sqlite3_file* f, Args... args) {
  sqlite3_file* sys = Of(f)->system();
  return (MethodsOf(sys)->*Method)(sys, args...);
}

// The first version of the file methods: no shared memory and no mapped
// pages, which a file in rollback-journal mode does without.
sqlite3_io_methods MakeMethods() {
  sqlite3_io_methods m{};
  m.iVersion = 1;
  m.xClose = Close;
  m.xRead = Forward<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>;
  m.xWrite = Write;
  m.xTruncate = Forward<&sqlite3_io_methods::xTruncate, sqlite3_int64>;
  m.xSync = Forward<&sqlite3_io_methods::xSync, int>;
  m.xFileSize = Forward<&sqlite3_io_methods::xFileSize, sqlite3_int64*>;
  m.xLock = Forward<&sqlite3_io_methods::xLock, int>;
  m.xUnlock = Forward<&sqlite3_io_methods::xUnlock, int>;
  m.xCheckReservedLock = Forward<&sqlite3_io_methods::xCheckReservedLock, int*>;
  m.xFileControl = Forward<&sqlite3_io_methods::xFileControl, int, void*>;
  m.xSectorSize = Forward<&sqlite3_io_methods::xSectorSize>;
  m.xDeviceCharacteristics = Forward<&sqlite3_io_methods::xDeviceCharacteristics>;
  return m;
}
const sqlite3_io_methods kMethods = MakeMethods();

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = Of(f);
  MethodsOf(&file->base) = nullptr;
  file->name = name;
  sqlite3_file* sys = file->system();
  const int rc = g_System->xOpen(g_System, name, sys, flags, outFlags);
  if (rc == SQLITE_OK) MethodsOf(&file->base) = &kMethods;
  return rc;
}

void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_System = sqlite3_vfs_find(nullptr);
    // The system's layer in all but opening: the same path rules, the same
    // clock and randomness. Registering links it into the list of layers.
    std::memcpy(&g_Layer, g_System, sizeof g_Layer);
    g_Layer.zName = kName;
    g_Layer.szOsFile = static_cast<int>(sizeof(File)) + g_System->szOsFile;
    g_Layer.xOpen = Open;
    sqlite3_vfs_register(&g_Layer, 0);
  });
}

}  // namespace

void SetBytes(std::int64_t bytes) {
  if (bytes > 0) Register();
  g_Bytes = bytes;
}

std::int64_t FreeBytes(const std::string& folder) {
  if (const std::int64_t bytes = g_Bytes; bytes > 0) return bytes - FolderBytes(folder);
  struct statvfs vfs {};
  if (statvfs(folder.c_str(), &vfs) != 0) return -1;
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

const char* LayerName() {
  return g_Bytes > 0 ? kName : nullptr;
}

}  // namespace SmallDisk
