#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "SettingsTestSupport.h"
#include "addin/core/ItemTypes.h"
#include "addin/core/RegSettings.h"
#include "host/com/Text.h"
#include "host/win/Files.h"
#include "testsupport/HostState.h"
#include "testsupport/OrdinaryUser.h"
#include "testsupport/RecordingLogger.h"

namespace settings_test {
namespace {

class EnterpriseFileTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    m_File = UseEnterpriseFile();
  }
  // A settings file as an administrator might write it; lines end in CR LF.
  void WriteFile(const std::string& lines) { WriteAll(m_File, com::ReplaceAll(lines, "\n", "\r\n")); }

  std::string m_File;
};

namespace fs = std::filesystem;

const std::string kHeader = "; PLH3.0.x Settings File";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(EnterpriseFileTest, SaveWritesANewFileByteForByte) {
  auto s = ReadSettings();
  ASSERT_TRUE(s->UsingEnterpriseSettings());
  s->SetLogLevel(LogAll);
  s->SetAuditTrail(true);
  s->SetMinAuditInterval(45);
  s->SetTrackedContactCategories("A&B <x>");
  s->SetFoldersetCount(1);
  s->ContactFolderEntryIDs()->Add("C1");
  s->ContactFolderStoreIDs()->Add("S1");
  s->JournalFolderEntryIDs()->Add("J1");
  s->JournalFolderStoreIDs()->Add("S1");
  for (auto list : {s->EmailFolderEntryIDs(), s->EmailFolderStoreIDs(), s->SharedCalendarEntryIDs(),
                    s->SharedCalendarStoreIDs(), s->SharedJournalEntryIDs(), s->SharedJournalStoreIDs(),
                    s->SharedTaskListEntryIDs(), s->SharedTaskListStoreIDs()})
    list->Add("");
  s->FoldersetFlags()->Add(3);
  s->SetMonitorMethod(MonitorCustom);
  s->SetMonitorFoldersCount(1);
  s->MonitorFolderEntryIDs()->Add("6");
  s->MonitorFolderStoreIDs()->Add("");
  s->MonitorFolderFlags()->Add(IsDefaultFolder | MailItem);
  s->Save(false);

  const std::string golden = com::ReplaceAll(
      R"(; PLH3.0.x Settings File
<Software\Tarvello\PLH\Foldersets\Count>1</Software\Tarvello\PLH\Foldersets\Count>
<Software\Tarvello\PLH\Foldersets\Contact\EntryID\1>C1</Software\Tarvello\PLH\Foldersets\Contact\EntryID\1>
<Software\Tarvello\PLH\Foldersets\Contact\StoreID\1>S1</Software\Tarvello\PLH\Foldersets\Contact\StoreID\1>
<Software\Tarvello\PLH\Foldersets\Email\EntryID\1></Software\Tarvello\PLH\Foldersets\Email\EntryID\1>
<Software\Tarvello\PLH\Foldersets\Email\StoreID\1></Software\Tarvello\PLH\Foldersets\Email\StoreID\1>
<Software\Tarvello\PLH\Foldersets\Journal\EntryID\1>J1</Software\Tarvello\PLH\Foldersets\Journal\EntryID\1>
<Software\Tarvello\PLH\Foldersets\Journal\StoreID\1>S1</Software\Tarvello\PLH\Foldersets\Journal\StoreID\1>
<Software\Tarvello\PLH\Foldersets\SharedCalendar\EntryID\1></Software\Tarvello\PLH\Foldersets\SharedCalendar\EntryID\1>
<Software\Tarvello\PLH\Foldersets\SharedCalendar\StoreID\1></Software\Tarvello\PLH\Foldersets\SharedCalendar\StoreID\1>
<Software\Tarvello\PLH\Foldersets\SharedJournal\EntryID\1></Software\Tarvello\PLH\Foldersets\SharedJournal\EntryID\1>
<Software\Tarvello\PLH\Foldersets\SharedJournal\StoreID\1></Software\Tarvello\PLH\Foldersets\SharedJournal\StoreID\1>
<Software\Tarvello\PLH\Foldersets\SharedTaskList\EntryID\1></Software\Tarvello\PLH\Foldersets\SharedTaskList\EntryID\1>
<Software\Tarvello\PLH\Foldersets\SharedTaskList\StoreID\1></Software\Tarvello\PLH\Foldersets\SharedTaskList\StoreID\1>
<Software\Tarvello\PLH\Foldersets\Flags\1>3</Software\Tarvello\PLH\Foldersets\Flags\1>
<Software\Tarvello\PLH\Monitoring\MonitoringMethod>3</Software\Tarvello\PLH\Monitoring\MonitoringMethod>
<Software\Tarvello\PLH\Monitoring\Folders\FolderCount>1</Software\Tarvello\PLH\Monitoring\Folders\FolderCount>
<Software\Tarvello\PLH\Monitoring\Folders\EntryID\1>6</Software\Tarvello\PLH\Monitoring\Folders\EntryID\1>
<Software\Tarvello\PLH\Monitoring\Folders\StoreID\1></Software\Tarvello\PLH\Monitoring\Folders\StoreID\1>
<Software\Tarvello\PLH\Monitoring\Folders\Flags\1>1073741888</Software\Tarvello\PLH\Monitoring\Folders\Flags\1>
<Software\Tarvello\PLH\AuditTrail>1</Software\Tarvello\PLH\AuditTrail>
<Software\Tarvello\PLH\MinAuditInterval>45</Software\Tarvello\PLH\MinAuditInterval>
<Software\Tarvello\PLH\TrackedContactCategories>A&amp;B &lt;x&gt;</Software\Tarvello\PLH\TrackedContactCategories>

)",
      "\n", "\r\n");
  EXPECT_EQ(ReadAll(m_File), golden);
  // The local values stay in this machine's registry; the rest are not there.
  EXPECT_EQ(StoredLong(HKCU, "Logging\\LogLevel"), 3);
  EXPECT_FALSE(StoredLong(HKCU, "AuditTrail"));
  EXPECT_FALSE(StoredLong(HKCU, "Foldersets\\Count"));
}

TEST_F(EnterpriseFileTest, EverySettingRoundTripsThroughTheFile) {
  auto a = ReadSettings();
  for (const auto& row : Catalogue()) row.Set(*a, row.Sample);
  a->Save(false);

  const std::string text = ReadAll(m_File);
  auto b = ReadSettings();
  for (const auto& row : Catalogue()) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Get(*b).AsString(), row.Sample.AsString());
    const bool inFile = text.find("<Software\\Tarvello\\PLH\\" + row.Name + ">") != std::string::npos;
    EXPECT_EQ(inFile, !row.Local);
    EXPECT_EQ(StoredText(HKCU, row).has_value(), row.Local);
  }

  // Back to the defaults: every element but the two counts goes.
  for (const auto& row : Catalogue()) row.Set(*b, row.Default);
  b->Save(false);
  EXPECT_EQ(ReadAll(m_File), com::ReplaceAll(R"(; PLH3.0.x Settings File
<Software\Tarvello\PLH\Foldersets\Count>0</Software\Tarvello\PLH\Foldersets\Count>
<Software\Tarvello\PLH\Monitoring\Folders\FolderCount>0</Software\Tarvello\PLH\Monitoring\Folders\FolderCount>

)",
                                             "\n", "\r\n"));
}

TEST_F(EnterpriseFileTest, MissingOrEmptyFileGivesDefaultsButLocalValuesStillCount) {
  StoreLong(HKCU, "AuditTrail", 1);  // a registry copy from local use: ignored now
  StoreLong(HKCU, "Logging\\LogLevel", 2);
  for (const char* contents : {"", "; PLH3.0.x Settings File\r\n; nothing else\r\n"}) {
    SCOPED_TRACE(contents);
    if (*contents) WriteFile(contents);
    auto s = ReadSettings();
    EXPECT_TRUE(s->UsingEnterpriseSettings());
    EXPECT_FALSE(s->AuditTrail());
    EXPECT_TRUE(s->ScanInbox());
    EXPECT_EQ(s->LogLevel(), LogErrorsAndWarnings);
  }
}

TEST_F(EnterpriseFileTest, CommentsLineBreaksAndLetterCaseAreReadAsTheFileMeansThem) {
  WriteFile(R"(; PLH3.0.x Settings File
<SOFTWARE\TARVELLO\PLH\AUDITTRAIL>1</software\tarvello\plh\audittrail>
; a comment between elements
 ;<Software\Tarvello\PLH\ScanInbox>0</Software\Tarvello\PLH\ScanInbox>
<Software\Tarvello\PLH\MinAuditInterval>4
5</Software\Tarvello\PLH\MinAuditInterval>
;<Software\Tarvello\PLH\EditFolderFields>0</Software\Tarvello\PLH\EditFolderFields>
<Software\Tarvello\PLH\SomethingNewer>kept</Software\Tarvello\PLH\SomethingNewer>
)");
  auto s = ReadSettings();
  EXPECT_TRUE(s->AuditTrail());
  EXPECT_FALSE(s->ScanInbox());  // a blank before ";" makes no comment
  EXPECT_EQ(s->MinAuditInterval(), 45);
  EXPECT_TRUE(s->EditFolderFields());

  // Saving keeps what it does not know and drops the comments.
  s->SetStripAttachments(true);
  s->Save(false);
  const std::string text = ReadAll(m_File);
  EXPECT_NE(
      text.find("<Software\\Tarvello\\PLH\\SomethingNewer>kept</Software\\Tarvello\\PLH\\SomethingNewer>"),
      std::string::npos);
  EXPECT_EQ(text.find("; a comment"), std::string::npos);
  EXPECT_EQ(text.find("EditFolderFields"), std::string::npos);
  EXPECT_NE(text.find(" ;<Software\\Tarvello\\PLH\\ScanInbox>0<"), std::string::npos);
  // The element found in capitals is replaced where it stood.
  EXPECT_NE(text.find("<Software\\Tarvello\\PLH\\AuditTrail>1<"), std::string::npos);
  EXPECT_EQ(text.find("AUDITTRAIL"), std::string::npos);
}

TEST_F(EnterpriseFileTest, TextsInTheFileReadAsNumbersAndBooleans) {
  struct Row {
    const char* text;
    bool audit;
    std::int32_t interval;
  } rows[] = {{"1", true, 1},  {"True", false, 0},       {"-1", false, -1}, {" 1", false, 1},
              {"0", false, 0}, {"45abc", false, 45},     {"2.5", false, 2}, {"3.5", false, 4},
              {"", false, 0},  {"99999999999", false, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    WriteFile(std::string("<Software\\Tarvello\\PLH\\AuditTrail>") + r.text +
              "</Software\\Tarvello\\PLH\\AuditTrail><Software\\Tarvello\\PLH\\MinAuditInterval>" + r.text +
              "</Software\\Tarvello\\PLH\\MinAuditInterval>");
    auto s = ReadSettings();
    EXPECT_EQ(s->AuditTrail(), r.audit);
    EXPECT_EQ(s->MinAuditInterval(), r.interval);
  }
}

TEST_F(EnterpriseFileTest, EscapedTextsReadBackUnchangedButLoseLineBreaks) {
  struct Row {
    std::string value, inFile, readBack;
  } rows[] = {
      {"a<b & \"c\" 'd'>", "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;", "a<b & \"c\" 'd'>"},
      {"&lt;", "&amp;lt;", "&lt;"},
      {"one\r\ntwo", "onetwo", "onetwo"},
      // A break before ";" must not turn the rest of the element into a comment.
      {"a\r\n;b", "a;b", "a;b"},
      {"a\n;b\r;c", "a;b;c", "a;b;c"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    auto s = ReadSettings();
    s->SetTrackedContactCategories(r.value);
    s->Save(false);
    EXPECT_NE(ReadAll(m_File).find(">" + r.inFile + "</"), std::string::npos) << ReadAll(m_File);
    EXPECT_EQ(ReadSettings()->TrackedContactCategories(), r.readBack);
  }
}

TEST_F(EnterpriseFileTest, AShrunkListLeavesItsTailWhichGrowingOverwritesInPlace) {
  auto save = [&](std::vector<std::string> ids) {
    auto s = ReadSettings();
    auto list = std::make_shared<RegSettings::StringList>();
    for (auto& id : ids) list->Add(id);
    s->SetContactFolderEntryIDs(list);
    s->SetFoldersetCount(list->Count());
    s->Save(false);
  };
  const std::string e4 = "<Software\\Tarvello\\PLH\\Foldersets\\Contact\\EntryID\\4>";
  save({"e1", "e2", "e3", "e4", "e5"});
  const std::size_t where = ReadAll(m_File).find(e4 + "e4<");
  ASSERT_NE(where, std::string::npos);

  save({"e1", "e2", "e3"});
  EXPECT_EQ(ReadAll(m_File).find(e4 + "e4<"), where);
  auto s = ReadSettings();
  EXPECT_EQ(s->FoldersetCount(), 3);
  EXPECT_EQ(s->ContactFolderEntryIDs()->Count(), 3);

  save({"e1", "e2", "e3", "n4", "n5"});
  const std::string text = ReadAll(m_File);
  EXPECT_EQ(text.find(e4 + "n4<"), where);
  EXPECT_EQ(text.find(e4), text.rfind(e4));
  EXPECT_EQ(ReadSettings()->ContactFolderEntryIDs()->Item(5), "n5");
}

TEST_F(EnterpriseFileTest, AnElementWithoutClosingTagReadsAsDefaultAndIsLeftAlone) {
  WriteFile(R"(; PLH3.0.x Settings File
<Software\Tarvello\PLH\AuditTrail>1
<Software\Tarvello\PLH\MinAuditInterval>45</Software\Tarvello\PLH\MinAuditInterval>
)");
  auto s = ReadSettings();
  EXPECT_FALSE(s->AuditTrail());
  EXPECT_EQ(s->MinAuditInterval(), 45);
  s->SetAuditTrail(true);
  s->SetMinAuditInterval(50);
  EXPECT_EQ(SaveRefusal(*s), NotSaved(m_File));
  const std::string text = ReadAll(m_File);
  EXPECT_NE(text.find("<Software\\Tarvello\\PLH\\AuditTrail>1<Software"), std::string::npos) << text;
  EXPECT_EQ(text.find("</Software\\Tarvello\\PLH\\AuditTrail>"), std::string::npos);
  auto again = ReadSettings();
  EXPECT_FALSE(again->AuditTrail());
  EXPECT_EQ(again->MinAuditInterval(), 50);
}

TEST_F(EnterpriseFileTest, SavingToTheFileLeavesTheRegistryListsAlone) {
  StoreString(HKCU, "Foldersets\\Contact\\EntryID\\1", "from local use");
  StoreLong(HKCU, "Foldersets\\Count", 1);
  auto s = ReadSettings();
  EXPECT_EQ(s->FoldersetCount(), 0);
  s->Save(false);
  EXPECT_EQ(StoredString(HKCU, "Foldersets\\Contact\\EntryID\\1"), "from local use");
  EXPECT_EQ(StoredLong(HKCU, "Foldersets\\Count"), 1);
}

TEST_F(EnterpriseFileTest, WriteAccessIsTheFileOpeningForAppend) {
  RegSettings s;
  s.SetUsingEnterpriseSettings(true);
  EXPECT_TRUE(s.HasWriteAccess());
  EXPECT_TRUE(std::filesystem::exists(m_File));
  EXPECT_EQ(std::filesystem::file_size(m_File), 0u);

  std::int32_t err = 0;
  modRegistry::SetString(HKLM, kPolicyKey, "EnterpriseSettingsPath", Path("missing/plh.txt"), err);
  EXPECT_FALSE(s.HasWriteAccess());
  modRegistry::SetString(HKLM, kPolicyKey, "EnterpriseSettingsPath", Path(""), err);  // a folder
  EXPECT_FALSE(s.HasWriteAccess());
}

// Another user's reader holding the old file keeps a whole file: the new text
// goes to a new file that takes the old one's place.
TEST_F(EnterpriseFileTest, SaveReplacesTheFileInsteadOfRewritingIt) {
  auto s = ReadSettings();
  s->SetAuditTrail(true);
  s->Save(false);
  const std::string before = ReadAll(m_File);
  const std::string held = Path("held-by-a-reader.txt");
  ASSERT_EQ(link(m_File.c_str(), held.c_str()), 0);

  s->SetAuditTrail(false);
  s->Save(false);
  EXPECT_EQ(ReadAll(held), before);
  EXPECT_EQ(ReadAll(m_File).find("AuditTrail"), std::string::npos);
  // No scratch file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(m_Dir)) ++entries;
  EXPECT_EQ(entries, 2);
}

// Defaults read from a file that is there but cannot be read must not
// replace what every other user relies on.
TEST_F(EnterpriseFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
  std::filesystem::remove(m_File);
  std::filesystem::create_symlink(m_File, m_File);  // opening it fails: too many links
  auto s = ReadSettings();
  EXPECT_TRUE(s->UsingEnterpriseSettings());
  EXPECT_FALSE(s->AuditTrail());
  s->SetAuditTrail(true);
  EXPECT_EQ(SaveRefusal(*s), NotSaved(m_File));
  EXPECT_TRUE(std::filesystem::is_symlink(m_File));
}

// Settings read as defaults from a file that is there but cannot be read
// are not the settings: the object says so, and only then.
TEST_F(EnterpriseFileTest, ReadSaysWhenTheSharedSettingsAreNotKnown) {
  struct Row {
    const char* what;
    std::function<void()> arrange;
    bool unknown;
  };
  const Row rows[] = {
      {"a settings file",
       [&] {
         WriteFile(kHeader +
                   "\n<Software\\Tarvello\\PLH\\AuditTrail>1</Software\\Tarvello\\PLH\\AuditTrail>\n");
       },
       false},
      {"no file", [] {}, false},
      {"a link that leads to itself", [&] { fs::create_symlink(m_File, m_File); }, true},
      {"the same, overridden by the user",
       [&] {
         fs::create_symlink(m_File, m_File);
         StoreLong(HKCU, "DontUseEnterpriseSettings", 1);
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(m_File);
    row.arrange();
    auto s = ReadSettings();
    EXPECT_EQ(s->SharedSettingsUnknown(), row.unknown);
    // Once it can be read, a new Read knows them.
    fs::remove(m_File);
    s->Read(false, false, false);
    EXPECT_FALSE(s->SharedSettingsUnknown());
    StoreLong(HKCU, "DontUseEnterpriseSettings", 0);
  }
}

// Where the settings go is decided when they are saved: a user who has just
// opted out must neither change every user's file nor lose the change at the
// next Read; one who opts back in writes the file and keeps what is in it.
TEST_F(EnterpriseFileTest, SaveDecidesWhereTheSettingsGoWhenItSaves) {
  WriteFile(kHeader +
            "\n<Software\\Tarvello\\PLH\\SomethingNewer>kept</Software\\Tarvello\\PLH\\SomethingNewer>\n");
  const std::string shared = ReadAll(m_File);

  auto optingOut = ReadSettings();
  ASSERT_TRUE(optingOut->UsingEnterpriseSettings());
  optingOut->SetDontUseEnterpriseSettings(true);
  optingOut->SetAuditTrail(true);
  optingOut->Save(false);
  EXPECT_EQ(ReadAll(m_File), shared);
  EXPECT_EQ(StoredLong(HKCU, "AuditTrail"), 1);
  EXPECT_FALSE(optingOut->UsingEnterpriseSettings());
  auto local = ReadSettings();
  EXPECT_FALSE(local->UsingEnterpriseSettings());
  EXPECT_TRUE(local->AuditTrail());

  local->SetDontUseEnterpriseSettings(false);
  local->SetMinAuditInterval(45);
  local->Save(false);
  EXPECT_FALSE(StoredLong(HKCU, "DontUseEnterpriseSettings"));
  EXPECT_FALSE(StoredLong(HKCU, "MinAuditInterval"));
  const std::string text = ReadAll(m_File);
  EXPECT_TRUE(Has(text, ">kept<"));
  EXPECT_TRUE(Has(text, "\\MinAuditInterval>45<"));
  auto again = ReadSettings();
  EXPECT_TRUE(again->UsingEnterpriseSettings());
  EXPECT_EQ(again->MinAuditInterval(), 45);
}

// HasWriteAccess and Save agree, whatever the modes of the file and its
// folder; a file that is not saved keeps its text, and the log says why.
TEST_F(EnterpriseFileTest, WriteAccessAndSaveAgreeWhateverTheModes) {
  // The ordinary user's error log needs a temporary folder of its own, as
  // a shared one like /tmp gives.
  const std::string temp = Path("tmp");
  fs::create_directory(temp);
  fs::permissions(temp, fs::perms::all | fs::perms::sticky_bit);
  testsupport::ScopedTempFolder tempFolder{temp};
  const std::string before =
      kHeader + "\r\n<Software\\Tarvello\\PLH\\AuditTrail>1</Software\\Tarvello\\PLH\\AuditTrail>\r\n\r\n";
  struct Row {
    const char* what;
    mode_t folderMode;
    std::optional<mode_t> fileMode;  // none: no file
    bool link;                       // the file is a link to a settings file beside it
    bool saves;
  } rows[] = {
      {"writable file, writable folder", 0755, 0644, false, true},
      {"no file, writable folder", 0755, std::nullopt, false, true},
      {"read-only file, writable folder", 0755, 0444, false, false},
      {"writable file, read-only folder", 0555, 0644, false, false},
      {"no file, read-only folder", 0555, std::nullopt, false, false},
      // Shared settings kept behind a link: the file it leads to is written,
      // under the same checks.
      {"link to a writable file", 0755, 0644, true, true},
      {"link to a read-only file", 0755, 0444, true, false},
      {"link into a read-only folder", 0555, 0644, true, false},
      {"link to no file", 0755, std::nullopt, true, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = Path("layout" + std::to_string(++n));
    fs::create_directory(folder);
    const std::string file = folder + "/plh.txt";
    const std::string target = row.link ? folder + "/real.txt" : file;
    std::int32_t err = 0;
    modRegistry::SetString(HKLM, kPolicyKey, "EnterpriseSettingsPath", file, err);
    if (row.fileMode) {
      WriteAll(target, before);
      testsupport::OrdinaryUser::Give(target, *row.fileMode);
    }
    if (row.link) {
      // The user's own link, as a link in a folder of theirs is.
      fs::create_symlink("real.txt", file);
      if (geteuid() == 0) {
        EXPECT_EQ(lchown(file.c_str(), testsupport::OrdinaryUser::Uid(), testsupport::OrdinaryUser::Gid()),
                  0);
      }
    }
    testsupport::OrdinaryUser::Give(folder, row.folderMode);

    bool access = false;
    bool logged = false;
    std::string refusal;
    {
      testsupport::RecordingLogger log;
      testsupport::OrdinaryUser user;
      if (!user.Binds()) GTEST_SKIP() << "could not run as a user whom file modes bind";
      auto s = ReadSettings();
      access = s->HasWriteAccess();
      s->SetMinAuditInterval(45);
      refusal = SaveRefusal(*s);
      logged = log.Names(file);
    }
    const bool saved = fs::exists(target) && Has(ReadAll(target), "\\MinAuditInterval>45<");
    EXPECT_EQ(saved, row.saves);
    EXPECT_EQ(access, saved);
    EXPECT_EQ(logged, !saved);
    EXPECT_EQ(refusal, saved ? "" : NotSaved(file));
    if (!saved && row.fileMode) {
      EXPECT_EQ(ReadAll(target), before);
    }
    EXPECT_EQ(fs::is_symlink(file), row.link);
    testsupport::OrdinaryUser::Give(folder, 0755);
  }
}

// A replaced file keeps its mode, its owner and its group: a file that takes
// the saver's after one save may lock every other user out.
TEST_F(EnterpriseFileTest, AReplacedFileKeepsItsModeOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner and group needs root";
  constexpr gid_t kSharedGroup = 4242;  // the ordinary user is in it; it is not its own
  const uid_t owner = testsupport::OrdinaryUser::Uid();
  struct Row {
    const char* what;
    bool byOrdinaryUser;
    gid_t group;
    mode_t mode;
  } rows[] = {
      {"saved by the administrator", false, testsupport::OrdinaryUser::Gid(), 0640},
      {"saved by a member of the file's group", true, kSharedGroup, 0664},
  };
  const std::string folder = Path("shared");
  fs::create_directory(folder);
  testsupport::OrdinaryUser::Give(folder, 0755);
  const std::string file = folder + "/plh.txt";
  std::int32_t err = 0;
  modRegistry::SetString(HKLM, kPolicyKey, "EnterpriseSettingsPath", file, err);
  std::int32_t interval = 40;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteAll(file, kHeader + "\r\n");
    ASSERT_EQ(chown(file.c_str(), owner, row.group), 0);
    ASSERT_EQ(chmod(file.c_str(), row.mode), 0);
    {
      std::optional<testsupport::OrdinaryUser> user;
      if (row.byOrdinaryUser) user.emplace(std::vector<gid_t>{kSharedGroup});
      auto s = ReadSettings();
      s->SetMinAuditInterval(++interval);
      s->Save(false);
    }
    ASSERT_TRUE(Has(ReadAll(file), "\\MinAuditInterval>" + std::to_string(interval) + "<"));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, row.group);
    EXPECT_EQ(st.st_mode & 07777, row.mode);
  }
}

// A write that fails half-way (here at the file size limit) leaves the old
// text whole and nothing beside it, and the log says so.
TEST_F(EnterpriseFileTest, AWriteThatFailsHalfWayLeavesTheOldTextWhole) {
  auto s = ReadSettings();
  s->SetAuditTrail(true);
  s->Save(false);
  const std::string before = ReadAll(m_File);
  s->SetTrackedContactCategories(std::string(64 * 1024, 'c'));
  {
    testsupport::RecordingLogger log;
    {
      testsupport::ScopedFileSizeLimit limit(16 * 1024);
      EXPECT_EQ(SaveRefusal(*s), NotSaved(m_File));
    }
    EXPECT_TRUE(log.Names(m_File));
  }
  EXPECT_EQ(ReadAll(m_File), before);
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(m_Dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

// An unclosed element or a stray ">" in a hand-edited line must not shift the
// line breaks: a value that began a line would be read back as a comment
// when it begins with ";", lost, and lost again each time it is set.
TEST_F(EnterpriseFileTest, NoValueEverBeginsALine) {
  struct Row {
    const char* what;
    const char* line;
  } rows[] = {
      {"a stray >", "<Software\\Tarvello\\PLH\\Note>a>b</Software\\Tarvello\\PLH\\Note>"},
      {"an unclosed element", "<Software\\Tarvello\\PLH\\Note>a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteFile(kHeader + "\n" + row.line + "\n");
    for (bool audit : {true, false}) {
      auto s = ReadSettings();
      s->SetTrackedContactCategories(";VIP; Partners");
      s->SetAuditTrail(audit);
      s->Save(false);
      EXPECT_EQ(ReadSettings()->TrackedContactCategories(), ";VIP; Partners") << ReadAll(m_File);
    }
    const std::string text = ReadAll(m_File);
    EXPECT_FALSE(Has(text.substr(kHeader.size()), "\n;")) << text;
  }
}

// The policy's path alone must not decide which file is rewritten: only a
// missing or blank file, or one whose first line is the settings marker.
TEST_F(EnterpriseFileTest, OnlyASettingsFileIsRewritten) {
  struct Row {
    const char* what;
    std::string contents;
    bool rewritten;
  } rows[] = {
      {"an ordinary text file", "Dear all,\r\nthe meeting is at ten.\r\n", false},
      {"the marker below the first line", "notes\r\n" + kHeader + "\r\n", false},
      {"an empty file", "", true},
      {"a blank file", "\r\n  \r\n", true},
      {"a settings file", kHeader + "\r\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteAll(m_File, row.contents);
    testsupport::RecordingLogger log;
    auto s = ReadSettings();
    const bool access = s->HasWriteAccess();
    s->SetAuditTrail(true);
    const std::string refusal = SaveRefusal(*s);
    const bool rewritten = ReadAll(m_File) != row.contents;
    EXPECT_EQ(rewritten, row.rewritten);
    EXPECT_EQ(access, row.rewritten);
    EXPECT_EQ(log.Names(m_File), !row.rewritten);
    EXPECT_EQ(refusal, row.rewritten ? "" : NotSaved(m_File));
  }
}

// A link on the way to the settings file, turned to another file of the
// user's (a login script) between the load and the save: the save is refused
// naming the link, and neither the file read nor the one the link leads to
// by then changes. Where root can, the link is the folder owner's, another
// user, whose link in their own folder is followed.
TEST_F(EnterpriseFileTest, ASaveNeverGoesWhereALinkTurnedSinceTheLoadLeads) {
  const bool root = geteuid() == 0;
  const std::string team = Path("team");
  fs::create_directory(team);
  const std::string real = Make("real.txt", kHeader + "\r\n");
  const std::string profile = Make("profile", "export PATH=$HOME/bin:$PATH\n");
  const std::string link = team + "/plh.txt";
  // Puts the other user's link, leading to target, at the settings name.
  const auto plant = [&](const std::string& target) {
    fs::create_symlink(target, team + "/staged");
    if (root) {
      EXPECT_EQ(lchown((team + "/staged").c_str(), 65534, static_cast<gid_t>(-1)), 0);
    }
    fs::rename(team + "/staged", link);
  };
  if (root) {
    ASSERT_EQ(chown(team.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  }
  UseEnterpriseFile("team/plh.txt");
  testsupport::ScopedReset steps([] {
    win::DuringNextStep(win::FileStep::Read, {});
    win::DuringNextStep(win::FileStep::Replace, {});
  });
  struct Row {
    const char* when;
    win::FileStep step;
  } rows[] = {
      {"after the load has read the file", win::FileStep::Read},
      {"as the new text is about to take the file's place", win::FileStep::Replace},
  };
  std::int32_t interval = 40;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.when);
    plant(real);
    // Through the link as it is, the save is made.
    auto s = ReadSettings();
    s->SetMinAuditInterval(++interval);
    EXPECT_EQ(SaveRefusal(*s), "");
    const std::string before = ReadAll(real);
    ASSERT_TRUE(Has(before, "\\MinAuditInterval>" + std::to_string(interval) + "<"));

    bool turned = false;
    win::DuringNextStep(row.step, [&](const std::string&) {
      plant(profile);
      turned = true;
    });
    testsupport::RecordingLogger log;
    s->SetMinAuditInterval(++interval);
    EXPECT_EQ(SaveRefusal(*s), NotSaved(link));
    EXPECT_TRUE(turned);
    EXPECT_EQ(ReadAll(profile), "export PATH=$HOME/bin:$PATH\n");
    EXPECT_EQ(ReadAll(real), before);
    EXPECT_TRUE(log.Names("The link '" + link + "' no longer leads to '" + real + "'"));
    // team, real.txt and profile
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir), {}), 3) << "nothing is left beside the files";
  }
}

// Another user's link is followed only in a folder of theirs: in a folder
// that others may write to, it leads nowhere, the settings read as unknown,
// and neither the write test nor the save writes where it leads, each
// naming it. Only root can give a link away.
TEST_F(EnterpriseFileTest, AnotherUsersLinkIsFollowedOnlyInAFolderOfTheirs) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link and a folder to another user";
  const uid_t other = 65534;
  const std::string shared = Path("shared");  // sticky, and anyone may write to it
  const std::string theirs = Path("theirs");
  fs::create_directory(shared);
  fs::create_directory(theirs);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(chown(theirs.c_str(), other, static_cast<gid_t>(-1)), 0);
  const std::string mine = Path("mine.txt");  // the user's own settings file
  struct Row {
    const char* what;
    std::string link;
    std::optional<uid_t> owner;  // of the link; none: the user's own
    bool followed;
  } rows[] = {
      {"another user's link in a folder that others may write to", shared + "/plh.txt", other, false},
      {"the user's own link there", shared + "/own.txt", std::nullopt, true},
      {"the folder owner's link", theirs + "/plh.txt", other, true},
  };
  std::int32_t interval = 40;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteAll(mine, kHeader + "\r\n");
    fs::create_symlink(mine, row.link);
    if (row.owner) {
      ASSERT_EQ(lchown(row.link.c_str(), *row.owner, static_cast<gid_t>(-1)), 0);
    }
    std::int32_t err = 0;
    modRegistry::SetString(HKLM, kPolicyKey, "EnterpriseSettingsPath", row.link, err);
    testsupport::RecordingLogger log;
    auto s = ReadSettings();
    EXPECT_EQ(s->SharedSettingsUnknown(), !row.followed);
    EXPECT_EQ(s->HasWriteAccess(), row.followed);
    s->SetMinAuditInterval(++interval);
    EXPECT_EQ(SaveRefusal(*s), row.followed ? "" : NotSaved(row.link));
    EXPECT_EQ(Has(ReadAll(mine), "\\MinAuditInterval>" + std::to_string(interval) + "<"), row.followed);
    EXPECT_EQ(log.Names("Cannot open the file '" + row.link + "': it is a link of another user (65534)"),
              !row.followed);
  }
}

// A settings file that another user's save makes where none was, after this
// user's look found none and before its own new file is put in place, is
// left as it is: the save and the write test say that they made none.
TEST_F(EnterpriseFileTest, AFileThatComesWhereNoneWasIsNotReplaced) {
  const std::string theirs =
      kHeader + "\r\n<Software\\Tarvello\\PLH\\AuditTrail>1</Software\\Tarvello\\PLH\\AuditTrail>\r\n";
  testsupport::ScopedReset steps([] { win::DuringNextStep(win::FileStep::Replace, {}); });
  struct Row {
    const char* what;
    std::function<bool(RegSettings&)> made;  // whether it says that it made the file
  } rows[] = {
      {"a save", [](RegSettings& s) { return SaveRefusal(s).empty(); }},
      {"the write test", [](RegSettings& s) { return s.HasWriteAccess(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(m_File);
    auto s = ReadSettings();
    s->SetMinAuditInterval(45);
    bool came = false;
    win::DuringNextStep(win::FileStep::Replace, [&](const std::string&) {
      WriteAll(m_File, theirs);
      came = true;
    });
    EXPECT_FALSE(row.made(*s));
    EXPECT_TRUE(came);
    EXPECT_EQ(ReadAll(m_File), theirs);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir), {}), 1) << "nothing is left beside the file";
  }
}

}  // namespace
}  // namespace settings_test
