#include "support/TextLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "host/win/Clock.h"
#include "host/win/Locale.h"
#include "support/modErrorHandling.h"
#include "support/modUtils.h"

namespace TextLog {

// Only in the user's private temporary folder: with none, there is no text
// log.
std::string Path() {
  const std::string folder = modUtils::TempPath();
  return folder.empty() ? std::string() : folder + kFileName;
}

namespace {

const char kErrorBanner[] = "!!!!!!!!!!!!!!!!!!!!!!!!! ERROR !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
const char kInfoBanner[] = "!!!!!!!!!!!!!!!!!!!!!!!!! INFO  !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

// A number as the text log prints it: a blank in place of a plus sign, the
// digits, and one blank after them.
std::string PrintNumber(std::int32_t n) {
  return (n < 0 ? "" : " ") + std::to_string(n) + " ";
}

const char* const kMonthsEnglish[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthsFrench[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                     "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// "dd-mmmm-yyyy hh:nn AM/PM", with the month named in the system's language.
std::string TextLogDate(com::Date when) {
  int y, mo, d, h, mi, s;
  when.ToParts(y, mo, d, h, mi, s);
  const std::int32_t lcid = win::UserLanguage();
  const char* month = (lcid == 1036 || lcid == 3084 ? kMonthsFrench : kMonthsEnglish)[mo - 1];
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%s-%04d %02d:%02d %s", d, month, y, h12, mi, h < 12 ? "AM" : "PM");
  return buf;
}

// Line breaks inside a value stay line breaks, but every line after the
// first is indented by a tab: no value can begin a line of its own, so no
// value can write a block banner or a marker line. The text is written as
// valid UTF-8, as the database stores it.
std::string LogValue(const std::string& value) {
  const std::string text = modUtils::ValidUtf8(value);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n\t";
    } else {
      out += c;
    }
  }
  return out;
}

void Append(const std::string& block) {
  const std::string path = Path();
  if (path.empty()) return;
  const int fd =
      open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // One block, one write: blocks of two writers never interleave.
    std::size_t done = 0;
    while (done < block.size()) {
      const ssize_t n = write(fd, block.data() + done, block.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  close(fd);
}

// One block: the reason, the message between MessageTag's markers, the
// call's own lines, the versions and user, then LinesAfterVersions.
void WriteBlock(const char* Banner, const std::string& MessageTag, std::int32_t id, const Reason& why,
                const RecordValues& v, const std::vector<std::string>& OwnLines,
                const std::vector<std::string>& LinesAfterVersions) {
  IgnoreErrors([&] {
    std::string block;
    const auto line = [&](const std::string& text) { block += text + "\r\n"; };
    line("");
    line(Banner);
    line("ID: " + PrintNumber(id));
    line("Reason for not logging to database:");
    line("  ErrLine: " + std::to_string(why.Line));
    line("  ErrNumber: " + std::to_string(why.Number));
    line("  ErrDesc: " + LogValue(why.Description));
    line("Date: " + TextLogDate(win::Now()));
    line("ProductName: " + LogValue(v.ProductName));
    line("<" + MessageTag + ">");
    line(LogValue(v.Message));
    line("</" + MessageTag + ">");
    for (const auto& own : OwnLines) line(own);
    line("MainFileVersion: " + LogValue(v.MainFileVersion));
    line("File2Version: " + LogValue(v.File2Version));
    line("File3Version: " + LogValue(v.File3Version));
    line("File4Version: " + LogValue(v.File4Version));
    line("File5Version: " + LogValue(v.File5Version));
    line("CurrentUser: " + LogValue(modUtils::UserName()));
    line("ComputerName: " + LogValue(modUtils::ComputerName()));
    for (const auto& after : LinesAfterVersions) line(after);
    line("<TVLExtraDiagnostics>");
    line(LogValue(v.ExtraDiagnostics));
    line("</TVLExtraDiagnostics>");
    Append(block);
  });
}

}  // namespace

void WriteError(std::int32_t Id, const Reason& Why, const ErrorRecord& r) {
  WriteBlock(kErrorBanner, "TVLErrorMessage", Id, Why,
             {r.ProductName, r.Message, r.MainFileVersion, r.File2Version, r.File3Version, r.File4Version,
              r.File5Version, r.ExtraDiagnostics},
             {"LastDLLError: " + LogValue(r.LastDLLError), "Number: " + PrintNumber(r.Number),
              "Source: " + LogValue(r.Source), "Module: " + LogValue(r.Module),
              "Procedure: " + LogValue(r.Procedure), "Line: " + LogValue(r.Line)},
             {"PropogationTrail: " + LogValue(r.PropogationTrail)});
}

void WriteMessage(std::int32_t Id, const Reason& Why, const MessageRecord& r) {
  WriteBlock(kInfoBanner, "TVLMessage", Id, Why,
             {r.ProductName, r.Message, r.MainFileVersion, r.File2Version, r.File3Version, r.File4Version,
              r.File5Version, r.ExtraDiagnostics},
             {std::string("IsWarning: ") + (r.IsWarning ? "True" : "False")}, {});
}

}  // namespace TextLog
