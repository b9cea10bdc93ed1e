/*
 * The constructor places every control at fixed pixel positions and connects the two buttons.
 * Form_Load fills the captions from resources and appends the version, so SetAppVersion has to
 * come before the form loads. Initialize shows the enterprise settings path or shortens the form.
 * StartSysInfo finds the system information program through GetKeyValue and starts it.
 */
#include "options/frmAbout.h"

#include <array>
#include <span>

#include "host/registry/Registry.h"
#include "host/win/Files.h"
#include "host/win/MessageBox.h"
#include "host/win/Shell.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {

// 780 twips at 15 twips per pixel is 52 pixels, the height that Initialize removes.
constexpr float kSettingsAreaHeight = 780.0f / 15;  // twips, in pixels
constexpr char kUnavailable[] = "System Information Is Unavailable At This Time";

std::string Res(std::int32_t id) {
  return modResourceAccess::GetResString(id);
}

}  // namespace

frmAbout::frmAbout() {
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(410);
  SetHeight(268);
  picIcon.Move(12, 12, 32, 32);
  lblTitle.Move(64, 12, 300, 20);
  lblTitle.SetCaption("Tallyweave");
  lblVersion.Move(64, 36, 300, 16);
  Picture1.Move(64, 60, 200, 50);
  Picture1.SetBorderStyle(0);
  for (auto* line : {&Line1, &Line2}) {
    line->SetX1(8);
    line->SetX2(396);
    line->SetBorderColor(forms::vbButtonShadow);
  }
  Line1.SetY1(120);
  Line1.SetY2(120);
  cmdOk.Move(296, 128, 100, 23);
  cmdOk.SetDefault(true);
  // OK is also the Cancel button, so Escape unloads the box the same way.
  cmdOk.SetCancel(true);
  cmdSysInfo.Move(296, 156, 100, 23);
  // The enterprise settings area, below the second line, is the part that
  // Initialize takes away when there is none to show.
  Line2.SetY1(188);
  Line2.SetY2(188);
  lblSettings.Move(8, 194, 390, 16);
  txtEntSettingsPath.Move(8, 212, 390, 20);
  txtEntSettingsPath.SetLocked(true);
  m_OkClick = cmdOk.Click.Subscribe([this] { Unload(); });
  m_SysInfoClick = cmdSysInfo.Click.Subscribe([this] { StartSysInfo(); });
}

void frmAbout::Form_Load() {
  SetCaption(Res(2599));
  SetIcon(modResourceAccess::LoadResIcon(1));
  lblVersion.SetCaption(Res(2601) + m_AppVersion);
  picIcon.SetPicture(modResourceAccess::LoadResIcon(1));
  cmdOk.SetCaption(Res(500));
  cmdSysInfo.SetCaption(Res(2602));
  lblSettings.SetCaption(Res(2607));
}

void frmAbout::Initialize(const Settings& TempRegSettings) {
  const bool enterprise = TempRegSettings.Bool("UsingEnterpriseSettings");
  lblSettings.SetVisible(enterprise);
  txtEntSettingsPath.SetVisible(enterprise);
  if (enterprise) {
    txtEntSettingsPath.SetText(TempRegSettings.Text("EnterpriseSettingsPath"));
  } else {
    // A failed resize is ignored, and the hidden area stays as blank room.
    IgnoreErrors([&] { SetHeight(Height() - kSettingsAreaHeight); });
  }
}

void frmAbout::StartSysInfo() {
  bool started = false;
  // A failure is logged, and told to the user below as any other reason the
  // program cannot start.
  Logs("frmAbout", "StartSysInfo", [&] {
    // The registry names the program; it is started by its path, never
    // handed to a shell, and only when it is there.
    std::string program;
    // The program's own key gives its full path first; when that value is missing or names no
    // file, the folder from the shared location, with the executable name appended, is tried.
    if (!GetKeyValue(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", program) ||
        !win::FileExists(program)) {
      std::string folder;
      program.clear();
      if (GetKeyValue(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                      folder) &&
          win::FileExists(folder + "/MSINFO32.EXE"))
        program = folder + "/MSINFO32.EXE";
    }
    // When neither place names an existing file, started stays false and the user sees the
    // unavailable message.
    if (program.empty()) return;
    win::StartProgram(program, win::vbNormalFocus);
    started = true;
  });
  if (!started) win::MsgBox(kUnavailable, win::vbOKOnly);
}

bool frmAbout::GetKeyValue(reg::HKEY KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                           std::string& KeyVal) {
  auto& registry = reg::Registry::Instance();
  reg::HKEY key = 0;
  KeyVal.clear();
  // On a failed open the function returns before CloseKey, so only an opened key is closed.
  if (registry.OpenKey(KeyRoot, KeyName, reg::KEY_READ, key) != 0) return false;
  std::array<char, 1024> buffer{};
  // size starts at the buffer's 1024 bytes, and the query sets it to the count actually read.
  std::uint32_t type = 0, size = buffer.size();
  const bool read = registry.QueryValue(key, SubKeyRef, &type, buffer, &size) == 0;
  if (read) {
    std::string bytes(buffer.data(), size);
    if (type == reg::REG_SZ) {
      // Stored with its terminating zero, or without one.
      if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      KeyVal = bytes;
    } else if (type == reg::REG_DWORD && bytes.size() == 4) {
      std::uint32_t n = 0;
      // The four bytes are read little-endian: bytes 01 02 00 00 give 0x0201, which is 513.
      for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
      KeyVal = std::to_string(n);
    }
  }
  registry.CloseKey(key);
  return read;
}

}  // namespace options
