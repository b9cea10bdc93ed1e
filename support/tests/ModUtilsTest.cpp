/*
 * Checks the free helpers of modUtils against tables of inputs and expected outputs: path
 * splitting, UTF-8 repair, a flat tag-based XML lookup, file probes, version text and system
 * queries. Tests that change process-wide host state hold a guard (ScopedTempFolder,
 * ScopedSystemInfo, ScopedFileVersion) so that a temp folder parent, a registered file version or
 * a faked Windows version is put back when the test ends, even after a failed check. ErrorOf turns
 * a thrown com::Error into a value so its number, source and description can be compared.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "host/com/Error.h"
#include "host/win/FileVersionInfo.h"
#include "host/win/SystemInfo.h"
#include "host/win/TempFolder.h"
#include "support/modUtils.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

// Returns the com::Error that f throws. When f returns normally it gives an error numbered 0 with
// empty source and description, so a test that expects a raise fails its comparison instead of
// ending the run. Any other exception type passes through.
com::Error ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::Error& e) {
    return e;
  }
  return com::Error(0, "", "");
}

TEST(ModUtilsPathTest, FileNameAndFolder) {
  struct Row {
    std::string path, name, folder;
  } rows[] = {
      {"C:\\Logs\\PLHERRORS.MDB", "PLHERRORS.MDB", "C:\\Logs"},
      {"C:\\PLHERRORS.MDB", "PLHERRORS.MDB", "C:"},
      {"/var/log/PLHERRORS.MDB", "PLHERRORS.MDB", "/var/log"},
      {"/var\\log/x.txt", "x.txt", "/var\\log"},
      {"/x.txt", "x.txt", ""},
      {"C:\\Logs\\", "", "C:\\Logs"},
      {"C:\\\\x", "x", "C:\\"},
      {"name.txt", "name.txt", ""},
      {"", "", ""},
  };
  // The rows show that either separator splits, at the last one of either kind
  // ("/var\\log/x.txt"). A trailing separator leaves an empty name. A single leading "/" leaves an
  // empty folder, not "/". Of a doubled separator only the last is dropped, so "C:\\\\x" keeps
  // "C:\\" as its folder.
  for (const auto& row : rows) {
    // Tags each failure with its row's path, since every row runs the same two checks.
    SCOPED_TRACE(row.path);
    EXPECT_EQ(modUtils::FileNameOf(row.path), row.name);
    EXPECT_EQ(modUtils::FolderOf(row.path), row.folder);
  }
}

// Exactly one trailing separator of either kind goes: "/tmp//" becomes "/tmp/". A path without
// one, or an empty path, comes back unchanged.
TEST(ModUtilsPathTest, StripTrailingBackslashRemovesOneSeparator) {
  struct Row {
    std::string path, stripped;
  } rows[] = {
      {"C:\\", "C:"}, {"C:\\\\", "C:\\"}, {"/tmp/", "/tmp"}, {"/tmp//", "/tmp/"}, {"/tmp", "/tmp"}, {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(modUtils::StripTrailingBackslash(row.path), row.stripped);
  }
}

// Each longest part of a bad sequence that could begin a character gives one
// replacement character; what is UTF-8 stays.
TEST(ModUtilsTextTest, ValidUtf8ReplacesBadSequencesAndDropsNul) {
  // The expected strings below are built from r, the UTF-8 bytes of the replacement character.
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Row {
    const char* name;
    std::string text, expected;
  } rows[] = {
      {"plain and accented", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
      {"NUL", std::string("a\0b\0", 4), "ab"},
      {"a byte of another code page", "caf\xE9!", "caf" + r + "!"},
      {"lone continuation bytes", "a\x80\xBFz", "a" + r + r + "z"},
      {"cut short", "a\xE2\x82z\xF0\x9D\x84", "a" + r + "z" + r},
      {"overlong", "\xC0\xAF\xE0\x80\xAF", r + r + r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5", r + r + r + r + r},
      {"highest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"lead at the end", "ok\xC3", "ok" + r},
  };
  // NUL bytes are dropped, not replaced. A cut-short sequence gets one replacement for its whole
  // prefix: "a\xE2\x82z" gives a, r, z. A lone continuation byte gets one each. In the overlong,
  // surrogate and too-high rows each byte gets its own replacement, because no prefix of them can
  // begin a valid character: 5 bytes give 5, and 3 give 3.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(modUtils::ValidUtf8(row.text), row.expected);
  }
}

// Escaping covers five characters, and unescaping undoes exactly one level: "&lt;" escapes to
// "&amp;lt;" and unescapes back to "&lt;", not to "<".
TEST(ModUtilsXmlTest, EscapeAndUnescapeOneLevel) {
  struct Row {
    std::string plain, escaped;
  } rows[] = {
      {"a<b", "a&lt;b"},    {"&", "&amp;"},     {"<&>\"'", "&lt;&amp;&gt;&quot;&apos;"},
      {"&lt;", "&amp;lt;"}, {"plain", "plain"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.plain);
    EXPECT_EQ(modUtils::XmlEscape(row.plain), row.escaped);
    EXPECT_EQ(modUtils::XmlUnescape(row.escaped), row.plain);
  }
  // An entity in another letter case is not recognised and is left as it stands.
  EXPECT_EQ(modUtils::XmlUnescape("&AMP;lt;"), "&AMP;lt;") << "entities are matched in their letter case";
}

// Tags match in any letter case, and the first complete element wins. In
// "x<b>1</b><A>2</a><a>3</a>y" the value is "2", and only that element is removed. With escape
// true, the tag name is escaped before searching ("a&b" finds "a&amp;b") and the content is
// unescaped one level. With escape false, the literal "a&b" is not found.
TEST(ModUtilsXmlTest, ElementsAreFoundInAnyLetterCase) {
  struct Row {
    std::string tag, xml;
    bool escape;
    std::string value;
    bool exists;
    std::string removed;
  } rows[] = {
      {"LogPath", "<logpath>C:\\Logs</LOGPATH>", false, "C:\\Logs", true, ""},
      {"a", "x<b>1</b><A>2</a><a>3</a>y", false, "2", true, "x<b>1</b><a>3</a>y"},
      {"a", "<a></a>", false, "", true, ""},
      {"a", "<b>1</b>", false, "", false, "<b>1</b>"},
      {"a", "</a><a>", false, "", false, ""},  // closing before opening: no element
      {"a&b", "<a&amp;b>x &lt; y</a&amp;b>", true, "x < y", true, ""},
      {"a&b", "<a&amp;b>x &lt; y</a&amp;b>", false, "", false, "<a&amp;b>x &lt; y</a&amp;b>"},
      {"a", "<a>&amp;lt;</a>", true, "&lt;", true, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tag + " in " + row.xml);
    EXPECT_EQ(modUtils::GetXmlTag(row.tag, row.xml, row.escape), row.value);
    EXPECT_EQ(modUtils::XmlTagExists(row.tag, row.xml, row.escape), row.exists);
    // Removal is checked only when the element exists or no opening of the tag appears at all. An
    // opening tag without a closing tag makes RemoveXmlTag raise (see
    // OpeningTagWithoutClosingTag), so the "</a><a>" row is skipped here.
    if (row.exists || row.xml.find('<' + row.tag) == std::string::npos) {
      EXPECT_EQ(modUtils::RemoveXmlTag(row.tag, row.xml, row.escape), row.removed);
    }
  }
}

// When the tag is missing, SetXmlTag appends "<Tag>value</Tag>". When it is present, the whole
// element is replaced in place with the new call's spelling ("PATH"), and the text after it stays.
// With escape true the value is stored escaped and reads back through GetXmlTag in another letter
// case. An empty value leaves an empty element rather than removing it.
TEST(ModUtilsXmlTest, SetAppendsThenReplacesInPlace) {
  std::string xml = "head";
  xml = modUtils::SetXmlTag("Path", xml, "C:\\a", false);
  EXPECT_EQ(xml, "head<Path>C:\\a</Path>");
  xml += "<Other>1</Other>";
  xml = modUtils::SetXmlTag("PATH", xml, "D:\\b", false);
  EXPECT_EQ(xml, "head<PATH>D:\\b</PATH><Other>1</Other>");

  xml = modUtils::SetXmlTag("Note", xml, "a<b & c>", true);
  EXPECT_EQ(xml, "head<PATH>D:\\b</PATH><Other>1</Other><Note>a&lt;b &amp; c&gt;</Note>");
  EXPECT_EQ(modUtils::GetXmlTag("note", xml, true), "a<b & c>");
  xml = modUtils::SetXmlTag("Note", xml, "", true);
  EXPECT_EQ(xml, "head<PATH>D:\\b</PATH><Other>1</Other><Note></Note>");
}

// An opening tag with no closing tag reads as absent to Get and Exists. Set and Remove, however,
// raise error 5 instead of appending or returning the text unchanged.
TEST(ModUtilsXmlTest, OpeningTagWithoutClosingTag) {
  const std::string xml = "<a>1</a><b>unclosed";
  EXPECT_EQ(modUtils::GetXmlTag("B", xml, false), "");
  EXPECT_FALSE(modUtils::XmlTagExists("B", xml, false));
  for (const auto& call :
       std::vector<std::function<void()>>{[&] { modUtils::SetXmlTag("B", xml, "v", false); },
                                          [&] { modUtils::RemoveXmlTag("B", xml, false); }}) {
    const com::Error e = ErrorOf(call);
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Description(), "Invalid procedure call or argument");
  }
}

class ModUtilsFileTest : public testsupport::ScratchFolderTest {
 protected:
  // Made with the platform's default parent. When the test ends it resets the parent and the
  // missing flag that TempPathIsThePrivateFolder changes.
  testsupport::ScopedTempFolder m_TempFolder;
};

// Only a visible file counts. A dot-named file, the folder itself with or without a trailing
// slash, a missing name and the empty path all give false.
TEST_F(ModUtilsFileTest, FileExistsSkipsHiddenFilesAndFolders) {
  struct Row {
    std::string path;
    bool exists;
  } rows[] = {
      {Make("PLHERRORS.MDB"), true}, {Make(".hidden"), false},  {m_Root, false},
      {m_Root + "/", false},         {m_Root + "/none", false}, {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(modUtils::FileExists(row.path), row.exists);
  }
}

// The parts are unsigned 16-bit values printed in decimal, so 40000 and 65535 appear as given
// rather than as negative numbers. A file without version information and a missing file both give
// an empty string.
TEST_F(ModUtilsFileTest, FileVersionPartsAreUnsigned) {
  const std::string file = Make("Signed.dll");
  EXPECT_EQ(modUtils::FileVersion(file), "") << "a file without version information";
  testsupport::ScopedFileVersion version(file, 3, 0, 40000, 65535);
  EXPECT_EQ(modUtils::FileVersion(file), "3.0.40000.65535");
  EXPECT_EQ(modUtils::FileVersion(m_Root + "/missing.dll"), "");
}

// TempPath is a per-user folder named "plh-" plus the effective uid under the parent, ending in
// "/". It is empty when the folder is missing.
TEST_F(ModUtilsFileTest, TempPathIsThePrivateFolder) {
  win::SetTempFolderParent(m_Root);
  EXPECT_EQ(modUtils::TempPath(), m_Root + "/plh-" + std::to_string(geteuid()) + "/");
  win::SetTempFolderMissing(true);
  EXPECT_EQ(modUtils::TempPath(), "");
}

// Minor is padded to two digits and a zero revision is left out: (3, 0, 12) gives "3.00.12" and
// (3, 1, 0) gives "3.01". Minors of two or more digits print in full.
TEST(ModUtilsVersionTest, VersionText) {
  struct Row {
    std::int32_t major, minor, revision;
    std::string text;
  } rows[] = {
      {3, 0, 12, "3.00.12"},
      {3, 1, 0, "3.01"},
      {3, 12, 5, "3.12.5"},
      {10, 100, 1, "10.100.1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(modUtils::FormatVersionText(row.major, row.minor, row.revision), row.text);
  }
}

TEST(ModUtilsVersionTest, AddinVersionAgreesWithItsFileVersion) {
  // The add-in's file is built as Major.Minor.0.Revision; its version text
  // must tell the same version.
  modUtils::RegisterOwnFileVersion("Parleyhold.dll");
  const std::string file = modUtils::FileVersion("/opt/plh/Parleyhold.dll");
  // The registration goes before any expectation runs, so a failed check cannot leave it behind.
  // It is made by bare file name, yet it answers for the full path read above.
  win::RemoveFileVersion("Parleyhold.dll");
  const std::string m = file.substr(0, file.find('.'));
  const std::string rest = file.substr(file.find('.') + 1);
  const std::string minor = rest.substr(0, rest.find('.'));
  const std::string revision = rest.substr(rest.rfind('.') + 1);
  // The third part must be exactly "0": ".05." would give ".05" here.
  EXPECT_EQ(rest.substr(rest.find('.'), 3), ".0.");
  EXPECT_EQ(modUtils::AppVersionText(),
            modUtils::FormatVersionText(std::stoi(m), std::stoi(minor), std::stoi(revision)));
}

class ModUtilsSystemTest : public ::testing::Test {
 protected:
  testsupport::ScopedSystemInfo m_SystemInfo;
};

// Major version 6 and above count as later, and 5.1 does not. m_SystemInfo restores the system's
// own version afterwards.
TEST_F(ModUtilsSystemTest, IsVistaOrLater) {
  struct Row {
    std::int32_t major, minor;
    bool later;
  } rows[] = {{5, 1, false}, {6, 0, true}, {10, 0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.major);
    win::SetWindowsVersion(row.major, row.minor);
    EXPECT_EQ(modUtils::IsVistaOrLater(), row.later);
  }
}

// An unreadable version raises error 1 rather than answering false.
TEST_F(ModUtilsSystemTest, IsVistaOrLaterRaisesWhenTheVersionIsUnknown) {
  win::SetWindowsVersionFails(true);
  const com::Error e = ErrorOf([] { modUtils::IsVistaOrLater(); });
  EXPECT_EQ(e.Number(), 1);
  EXPECT_EQ(e.Source(), "modUtils.IsVistaOrLater()");
  EXPECT_EQ(e.Description(), "The attempt to read the Windows version using GetVersionEx() failed.");
}

// When the system reports no name (nullopt), both functions return an empty string instead of
// raising.
TEST_F(ModUtilsSystemTest, NamesAreEmptyWhenTheSystemCannotTell) {
  win::SetUserName("jdoe");
  win::SetComputerName("DESK-7");
  EXPECT_EQ(modUtils::UserName(), "jdoe");
  EXPECT_EQ(modUtils::ComputerName(), "DESK-7");
  win::SetUserName(std::nullopt);
  win::SetComputerName(std::nullopt);
  EXPECT_EQ(modUtils::UserName(), "");
  EXPECT_EQ(modUtils::ComputerName(), "");
}

}  // namespace
