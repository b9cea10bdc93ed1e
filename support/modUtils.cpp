#include "support/modUtils.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/win/FileVersionInfo.h"
#include "host/win/Files.h"
#include "host/win/SystemInfo.h"
#include "host/win/TempFolder.h"
#include "support/modErrorHandling.h"

namespace modUtils {

namespace {

// The product's name in its per-user temporary folder.
constexpr char kTempFolderPrefix[] = "plh";

std::size_t LastSeparator(const std::string& Path) {
  return Path.find_last_of("\\/");
}

struct Element {
  bool found = false;
  std::string before;
  std::string after;
};

// Locates "<TagName>...</TagName>" (TagName already escaped when asked to be)
// for SetXmlTag and RemoveXmlTag; an opening tag without its closing tag is
// an invalid argument.
Element FindElement(const std::string& TagName, const std::string& Xml) {
  const std::string open = "<" + TagName + ">";
  const std::string close = "</" + TagName + ">";
  Element e;
  const std::size_t p1 = com::IFind(Xml, open);
  if (p1 == std::string::npos) {
    e.before = Xml;
    return e;
  }
  const std::size_t p2 = com::IFind(Xml, close, p1 + open.size());
  if (p2 == std::string::npos) com::Raise(com::errInvalidCall);
  e.found = true;
  e.before = Xml.substr(0, p1);
  e.after = Xml.substr(p2 + close.size());
  return e;
}

}  // namespace

std::string FileNameOf(const std::string& Path) {
  const std::size_t sep = LastSeparator(Path);
  return sep == std::string::npos ? Path : Path.substr(sep + 1);
}

std::string DeliverablePath() {
  // Each deliverable links its own hidden copy of this function, so its
  // address lies in the deliverable's own file.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DeliverablePath), &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string();
}

std::string FolderOf(const std::string& Path) {
  const std::size_t sep = LastSeparator(Path);
  return sep == std::string::npos ? std::string() : Path.substr(0, sep);
}

// FileExists, TempPath and FileVersion ask the platform, which answers by its
// result; all they could swallow is a failure of the run time itself (out of
// memory), unnamed, so that a test's watch shows it as a fault.
bool FileExists(const std::string& Path) {
  bool exists = false;
  IgnoreErrors([&] { exists = !FileNameOf(Path).empty() && win::FileExists(Path); });
  return exists;
}

std::string TempPath() {
  std::string path;
  IgnoreErrors([&] { path = win::TempFolder(kTempFolderPrefix); });
  return path;
}

std::string StripTrailingBackslash(const std::string& Path) {
  if (!Path.empty() && (Path.back() == '\\' || Path.back() == '/')) return Path.substr(0, Path.size() - 1);
  return Path;
}

std::string FileVersion(const std::string& Path) {
  std::string version;
  IgnoreErrors([&] {
    win::FixedFileVersion v;
    if (!win::GetFileVersion(Path, v)) return;
    // Each part is an unsigned 16-bit number: a build number of 40000 is 40000.
    version = std::to_string(v.FileVersionMS >> 16) + "." + std::to_string(v.FileVersionMS & 0xFFFFu) + "." +
              std::to_string(v.FileVersionLS >> 16) + "." + std::to_string(v.FileVersionLS & 0xFFFFu);
  });
  return version;
}

std::string ValidUtf8(const std::string& Text) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(Text.size());
  const std::size_t n = Text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(Text[i]);
    if (lead < 0x80) {
      if (lead != 0) out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // The bytes that may follow the lead: the second's range rules out
    // overlong forms, surrogates and code points past U+10FFFF.
    int follow = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    std::size_t end = i + 1;
    int taken = 0;
    while (taken < follow && end < n) {
      const auto c = static_cast<unsigned char>(Text[end]);
      if (c < low || c > high) break;
      low = 0x80;
      high = 0xBF;
      ++end;
      ++taken;
    }
    if (follow > 0 && taken == follow)
      out.append(Text, i, end - i);
    else
      out += kReplacement;
    i = end;
  }
  return out;
}

// The ampersand goes first, so the ampersands written for the other signs
// are not escaped again; unescaping undoes it last, so "&amp;lt;" loses only
// one level.
std::string XmlEscape(const std::string& Text) {
  std::string s = com::ReplaceAll(Text, "&", "&amp;");
  s = com::ReplaceAll(std::move(s), "<", "&lt;");
  s = com::ReplaceAll(std::move(s), ">", "&gt;");
  s = com::ReplaceAll(std::move(s), "\"", "&quot;");
  return com::ReplaceAll(std::move(s), "'", "&apos;");
}

std::string XmlUnescape(const std::string& Text) {
  std::string s = com::ReplaceAll(Text, "&apos;", "'");
  s = com::ReplaceAll(std::move(s), "&quot;", "\"");
  s = com::ReplaceAll(std::move(s), "&gt;", ">");
  s = com::ReplaceAll(std::move(s), "&lt;", "<");
  return com::ReplaceAll(std::move(s), "&amp;", "&");
}

std::string GetXmlTag(const std::string& TagName, const std::string& Xml, bool Escape) {
  const std::string tag = Escape ? XmlEscape(TagName) : TagName;
  const std::string open = "<" + tag + ">";
  const std::size_t p1 = com::IFind(Xml, open);
  if (p1 == std::string::npos) return {};
  const std::size_t start = p1 + open.size();
  const std::size_t p2 = com::IFind(Xml, "</" + tag + ">", start);
  if (p2 == std::string::npos) return {};
  const std::string value = Xml.substr(start, p2 - start);
  return Escape ? XmlUnescape(value) : value;
}

std::string SetXmlTag(const std::string& TagName, const std::string& Xml, const std::string& Value,
                      bool Escape) {
  const std::string tag = Escape ? XmlEscape(TagName) : TagName;
  const Element e = FindElement(tag, Xml);
  const std::string value = Escape ? XmlEscape(Value) : Value;
  return e.before + "<" + tag + ">" + value + "</" + tag + ">" + e.after;
}

std::string RemoveXmlTag(const std::string& TagName, const std::string& Xml, bool Escape) {
  const Element e = FindElement(Escape ? XmlEscape(TagName) : TagName, Xml);
  return e.before + e.after;
}

bool XmlTagExists(const std::string& TagName, const std::string& Xml, bool Escape) {
  const std::string tag = Escape ? XmlEscape(TagName) : TagName;
  const std::string open = "<" + tag + ">";
  const std::size_t p1 = com::IFind(Xml, open);
  return p1 != std::string::npos && com::IFind(Xml, "</" + tag + ">", p1 + open.size()) != std::string::npos;
}

bool InIDE() {
  return false;
}
bool InDebugMode() {
  return InIDE();
}

bool IsVistaOrLater() {
  win::WindowsVersion v;
  if (!win::GetWindowsVersion(v)) {
    com::Raise(1, "modUtils.IsVistaOrLater()",
               "The attempt to read the Windows version using GetVersionEx() failed.");
  }
  return v.Major >= 6;
}

std::string FormatVersionText(std::int32_t Major, std::int32_t Minor, std::int32_t Revision) {
  char minor[16];
  std::snprintf(minor, sizeof minor, "%02d", static_cast<int>(Minor));
  std::string text = std::to_string(Major) + "." + minor;
  if (Revision != 0) text += "." + std::to_string(Revision);
  return text;
}

std::string AppVersionText() {
  return FormatVersionText(PLH_VERSION_MAJOR, PLH_VERSION_MINOR, PLH_VERSION_REVISION);
}

void RegisterOwnFileVersion(const std::string& FileName) {
  win::SetFileVersion(FileName, PLH_VERSION_MAJOR, PLH_VERSION_MINOR, 0, PLH_VERSION_REVISION);
}

std::string UserName() {
  return win::UserName().value_or("");
}
std::string ComputerName() {
  return win::ComputerName().value_or("");
}

}  // namespace modUtils
