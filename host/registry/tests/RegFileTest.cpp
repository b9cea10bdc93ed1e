/*
 * Tests of how the registry turns both hives into export text and back. They check the exact text
 * written, a save and load that bring back every key and value, hand-written input, the refusal of
 * malformed text without touching the hives, saves that are whole or nothing, the key depth limit,
 * and handles left stale by an import. Each test starts and ends with Reset on the one shared
 * instance. The helpers create keys with full access, write REG_SZ and REG_DWORD values, and read
 * a string back through a fresh KEY_READ handle.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/registry/Registry.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace reg;

class RegFileTest : public ::testing::Test {
 protected:
  // A path of `depth` keys named "A", each after a backslash.
  static std::string Path(std::size_t depth) {
    // Path(3) gives "\\A\\A\\A": three keys, each after a backslash. It can follow a hive name in
    // a section header as it stands, or become a subkey path once substr(1) drops the first
    // backslash.
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) path += "\\A";
    return path;
  }

  // The registry is one shared instance, so keys, handles, denials and armed errors left by one
  // test would reach the next without a Reset on both sides.
  void SetUp() override { r.Reset(); }
  void TearDown() override { r.Reset(); }

  HKEY Create(HKEY hive, const std::string& path) {
    HKEY h = 0;
    // EXPECT rather than ASSERT because gtest allows ASSERT only in functions that return void,
    // and this one returns the handle.
    EXPECT_EQ(r.CreateKey(hive, path, {}, 0, KEY_ALL_ACCESS, h), ERROR_SUCCESS) << path;
    return h;
  }
  void Text(HKEY h, const std::string& name, const std::string& text) {
    ASSERT_EQ(r.SetValue(h, name, REG_SZ, std::span<const char>(text.data(), text.size())), ERROR_SUCCESS);
  }
  void Number(HKEY h, const std::string& name, std::uint32_t n) {
    // Packs n least significant byte first, as SetValue requires for REG_DWORD: 10 becomes
    // 0a,00,00,00, which the export writes as dword:0000000a.
    const char b[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                       static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    // b is a four-char array, so it converts to a span of exactly the four bytes REG_DWORD needs.
    ASSERT_EQ(r.SetValue(h, name, REG_DWORD, b), ERROR_SUCCESS);
  }
  std::string ReadText(HKEY hive, const std::string& path, const std::string& name) {
    HKEY h = 0;
    // QueryValue writes the string with its terminating zero, and size counts that zero.
    std::string buf(256, '\0');
    std::uint32_t size = 0, type = 0;
    EXPECT_EQ(r.OpenKey(hive, path, KEY_READ, h), ERROR_SUCCESS);
    EXPECT_EQ(r.QueryValue(h, name, &type, std::span<char>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    r.CloseKey(h);
    // size counts the zero, so "abc" reports 4 and three characters are kept. When the query
    // fails, size stays 0, and size - 1 would wrap to the largest uint32, returning the whole
    // buffer instead of "".
    return buf.substr(0, size == 0 ? 0 : size - 1);
  }

  Registry& r = Registry::Instance();
};

TEST_F(RegFileTest, WritesTheExportFormat) {
  HKEY plh = Create(HKEY_CURRENT_USER, "Software\\Tarvello\\PLH");
  // The backslash and quotes must be escaped in the export: each backslash is doubled and each
  // quote gets a backslash before it.
  Text(plh, "LogPath", "C:\\Logs \"old\"");
  Number(plh, "RunJobsAsync", 10);
  Text(plh, "", "default");
  Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Empty");

  // Keys without values (Software, Tarvello) still get a section. Values come in the order they
  // were set here, the default value written as @, and a dword as eight lowercase hex digits.
  // Every line ends in CRLF, and every section is followed by a blank line.
  EXPECT_EQ(r.ExportText(),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Tarvello]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Tarvello\\PLH]\r\n"
            "\"LogPath\"=\"C:\\\\Logs \\\"old\\\"\"\r\n"
            "\"RunJobsAsync\"=dword:0000000a\r\n"
            "@=\"default\"\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty]\r\n"
            "\r\n");
}

TEST_F(RegFileTest, SavedAndLoadedAgainGivesTheSameKeysAndValues) {
  HKEY a = Create(HKEY_CURRENT_USER, "Software\\Tarvello\\PLH");
  // The name and the data both need escaping. The read below uses other letter case in the name to
  // show the lookup still ignores case after loading.
  Text(a, "Quote \"and\" back\\slash", "say \"hi\" in C:\\dir\\");
  // Letters outside ASCII take several bytes each in UTF-8 and must come back byte for byte.
  Text(a, "Français", "Élise à Montréal – ✓");
  Text(a, "Empty", "");
  Text(a, "Lines", "one\r\ntwo\nthree");
  Number(a, "Max", 0xFFFFFFFFu);
  Number(a, "Zero", 0);
  Text(a, "", "@ default");
  // SetValue on the predefined hive handle puts the value on the hive's own key; it is read back
  // below through an empty path.
  Text(HKEY_CURRENT_USER, "AtTheHive", "root");
  HKEY b = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect");
  Text(b, "FriendlyName", "PLH");
  Number(b, "LoadBehavior", 3);
  // Brackets and quotes inside a key name must not confuse the reading of section headers.
  Create(HKEY_LOCAL_MACHINE, "Odd ]name[ \"quoted\"\\Leaf");
  const std::string saved = r.ExportText();

  const std::string file = ::testing::TempDir() + "reg-roundtrip.reg";
  ASSERT_TRUE(r.SaveFile(file));
  r.Reset();
  ASSERT_TRUE(r.LoadFile(file));
  std::remove(file.c_str());

  // One comparison of the whole export checks every key, value, type and order; the reads that
  // follow check lookups on the imported keys.
  EXPECT_EQ(r.ExportText(), saved);
  const char* plh = "Software\\Tarvello\\PLH";
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, plh, "quote \"AND\" back\\slash"), "say \"hi\" in C:\\dir\\");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, plh, "Français"), "Élise à Montréal – ✓");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, plh, "Empty"), "");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, plh, "Lines"), "one\r\ntwo\nthree");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, plh, ""), "@ default");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, "", "AtTheHive"), "root");
  EXPECT_TRUE(r.KeyExists(HKEY_LOCAL_MACHINE, "Odd ]name[ \"quoted\"\\Leaf"));
}

TEST_F(RegFileTest, ReadsAHandWrittenFile) {
  // Covers LF-only line ends, extra bytes before the header, a comment line starting with ';', a
  // section with no blank line before it, a dword with fewer than eight digits, two names
  // differing only in case, and listed bytes carried onto a second line by a trailing backslash.
  ASSERT_TRUE(
      r.ImportText("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
                   "\n"
                   "; settings of one user\n"
                   "[HKEY_CURRENT_USER\\Software\\T]\n"
                   "\"n\"=dword:FF\n"
                   "\"s\"=\"first\"\n"
                   "\"S\"=\"second\"\n"
                   "\"h\"=hex(1):61,0d,0a,\\\n"
                   "  62,00\n"));
  // "s" and "S" name the same value, so the later line replaces the data.
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, "Software\\T", "s"), "second");
  // The two lines of listed bytes are joined into one value of five bytes: four characters and the
  // zero that ReadText drops.
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, "Software\\T", "h"), "a\r\nb");
  HKEY h = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER, "software\\t", KEY_READ, h), ERROR_SUCCESS);
  char b[4];
  std::uint32_t size = 0;
  // With type null, only the data and size are asked for; dword:FF arrives least significant byte
  // first.
  ASSERT_EQ(r.QueryValue(h, "n", nullptr, b, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(b, 4), std::string("\xFF\0\0\0", 4));
}

TEST_F(RegFileTest, RefusesWhatIsNotAnExportAndKeepsTheRegistry) {
  Create(HKEY_CURRENT_USER, "Kept");
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  struct Row {
    const char* what;
    std::string text;
  } rows[] = {
      {"empty", ""},
      {"no header", "[HKEY_CURRENT_USER\\A]\r\n"},
      {"value before any key", header + "\"a\"=\"b\"\r\n"},
      {"unknown hive", header + "[HKEY_CLASSES_ROOT\\A]\r\n"},
      {"empty key name", header + "[HKEY_CURRENT_USER\\A\\\\B]\r\n"},
      {"unclosed section", header + "[HKEY_CURRENT_USER\\A\r\n"},
      {"unclosed string", header + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"b\r\n"},
      {"text after string", header + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"b\"c\r\n"},
      {"bad number", header + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=dword:12345678x\r\n"},
      {"number too long", header + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=dword:123456789\r\n"},
      {"unknown type", header + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=hex(2):41,00\r\n"},
      {"stray line", header + "[HKEY_CURRENT_USER\\A]\r\nstray\r\n"},
      // A string stored ends at its first zero: such a one could not come back.
      {"a zero inside a string",
       header + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"one" + std::string(1, '\0') + "two\"\r\n"},
      {"a zero inside a listed string",
       header + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=hex(1):6f,00,74,0d,0a,00\r\n"},
      {"a key deeper than the registry holds",
       header + "[HKEY_CURRENT_USER" + Path(kMaxKeyDepth + 1) + "]\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // ImportText changes the hives only on success, so each bad row must leave "Kept" in place and
    // must not create "A", not even partly.
    EXPECT_FALSE(r.ImportText(row.text));
    EXPECT_TRUE(r.KeyExists(HKEY_CURRENT_USER, "Kept"));
    EXPECT_FALSE(r.KeyExists(HKEY_CURRENT_USER, "A"));
  }
  // A file that cannot be read fails in the same way and also keeps the hives as they were.
  EXPECT_FALSE(r.LoadFile(::testing::TempDir() + "no-such-registry.reg"));
  EXPECT_TRUE(r.KeyExists(HKEY_CURRENT_USER, "Kept"));
}

// A save that fails half-way (here at the file size limit) leaves the file
// as it was, so that it can still be loaded; one that cannot be made says so.
TEST_F(RegFileTest, ASaveIsWholeOrNotAtAll) {
  testsupport::ScratchFolder scratch;
  const std::string file = scratch.Path("registry.reg");
  Text(Create(HKEY_CURRENT_USER, "Software\\Kept"), "Name", "kept");
  // This first save is the file that must survive; before holds its text.
  ASSERT_TRUE(r.SaveFile(file));
  const std::string before = r.ExportText();

  // A 64 KiB string makes the export larger than the 16 KiB limit below, so the next save fails
  // part-way.
  Text(Create(HKEY_CURRENT_USER, "Software\\Grown"), "Long", std::string(64 * 1024, 'g'));
  {
    testsupport::ScopedFileSizeLimit limit(16 * 1024);
    EXPECT_FALSE(r.SaveFile(file));
  }
  // The folder does not exist, so the file cannot be made at all.
  EXPECT_FALSE(r.SaveFile(scratch.Path("no-such-folder/registry.reg")));
  r.Reset();
  // Loading gives back exactly the first save, so the failed save left the file untouched.
  ASSERT_TRUE(r.LoadFile(file));
  EXPECT_EQ(r.ExportText(), before);
  // Exactly one entry, so the failed saves left no partial or extra files behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Root()), {}), 1);
}

// As deep as the platform's registry goes, and no deeper: a key below that
// is neither created nor read from a file, so that nothing that walks the
// keys runs out of stack.
TEST_F(RegFileTest, KeysGoNoDeeperThanThePlatformsRegistry) {
  // kMaxKeyDepth keys without the leading backslash, the deepest path allowed below a hive.
  const std::string deepest = Path(kMaxKeyDepth).substr(1);
  HKEY h = 0;
  // One key past the limit is refused with 87, and the handle stays 0. Because a failed CreateKey
  // creates nothing, not even the first "A" exists afterwards.
  EXPECT_EQ(r.CreateKey(HKEY_CURRENT_USER, deepest + "\\A", {}, 0, KEY_ALL_ACCESS, h),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(r.KeyExists(HKEY_CURRENT_USER, "A"));
  Text(Create(HKEY_CURRENT_USER, deepest), "Name", "deep");
  const std::string text = r.ExportText();
  // Still refused once all the parents exist.
  EXPECT_EQ(r.CreateKey(HKEY_CURRENT_USER, deepest + "\\A", {}, 0, KEY_ALL_ACCESS, h),
            ERROR_INVALID_PARAMETER);
  r.Reset();
  // An export at exactly the limit imports; one key deeper is refused by the matching row of the
  // refusal test.
  ASSERT_TRUE(r.ImportText(text));
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, deepest, "Name"), "deep");
}

TEST_F(RegFileTest, LoadingMakesOpenHandlesStale) {
  HKEY h = Create(HKEY_CURRENT_USER, "K");
  ASSERT_TRUE(r.ImportText("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"));
  KeyInfo info;
  // The import replaced the hive, so h still points to the old key and reports it deleted, even
  // though the imported text holds a key named K.
  EXPECT_EQ(r.QueryInfoKey(h, info), ERROR_KEY_DELETED);
  EXPECT_TRUE(r.KeyExists(HKEY_CURRENT_USER, "K"));
}

}  // namespace
