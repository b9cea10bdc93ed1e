// The two ways of copying an item, against what the platform may do to a
// copy: lose its tag or its links, leave the moved item behind, convert it,
// or put it into another folder than asked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/mapi/Session.h"

namespace {

using Names = std::vector<std::string>;
using CopyTest = LoggingFixture;

TEST_F(CopyTest, EachWayCopesWithWhatThePlatformDoesToACopy) {
  struct Row {
    const char* name;
    bool libraryCopy;
    std::function<void(const std::shared_ptr<mapi::Folder>& destination)> platform;
    const char* warning;  // the warning the copy logs; none: no warning
  };
  const Row rows[] = {
      {"the library's copy loses the user properties", true,
       [this](const auto&) { session->Behaviour().CopyDropsUserProperties = true; },
       "Redemption RDO failed to copy the PLHTAG user property."},
      {"the library's copy lands elsewhere", true,
       [this](const auto& destination) {
         destination->RedirectNewItemsTo(
             b.AddFolder(pub->RootFolder(), "Elsewhere " + std::to_string(m_Runs), mapi::olMailItem));
       },
       "instead"},
      {"a move leaves the item behind", false,
       [this](const auto&) { session->Behaviour().MoveLeavesSource = true; }, nullptr},
      {"a move loses the links", false, [this](const auto&) { session->Behaviour().MoveDropsLinks = true; },
       nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = Prepare({row.name, false, 0, row.libraryCopy, false});
    const auto destination = run.destinations[0];
    row.platform(destination);
    // The item links Carol, so that a lost link shows.
    LinkTo(run.source, {carol});
    log.messages.clear();
    Log(run.source);
    session->Behaviour() = {};

    EXPECT_EQ(Finish(run).problems, Names{});
    ASSERT_EQ(destination->Messages().size(), 1u);
    auto copy = destination->Messages().front();
    EXPECT_EQ(LinkNames(copy), Names{"Carol Client"});
    EXPECT_EQ(Tag(copy), "");
    EXPECT_EQ(LoggedCopies(run.source), Names{copy->EntryID()});
    EXPECT_EQ(log.Warnings().size(), row.warning ? 1u : 0u);
    EXPECT_TRUE(!row.warning || log.Names(row.warning));
  }
}

// A folder that converts what moves into it (a journal) gets a converted
// copy that carries the item itself as its attachment.
TEST_F(CopyTest, AConvertedCopyCarriesTheItem) {
  Configure([](RegSettings& s) { s.SetUseRedemptionCopy(false); });
  clientsJournal->SetConvertsMovedItems(true);
  TrackClients(Assoc{nullptr, clientsJournal});
  auto source = MailFromCarol();
  Log(source);
  ASSERT_EQ(clientsJournal->Messages().size(), 1u);
  auto copy = clientsJournal->Messages().front();
  EXPECT_EQ(copy->MessageClass(), "IPM.Activity");
  ASSERT_EQ(copy->Attachments().size(), 1u);
  ASSERT_TRUE(copy->Attachments()[0].Embedded);
  EXPECT_EQ(copy->Attachments()[0].Embedded->Subject(), "Offer");
  EXPECT_EQ(copy->Attachments()[0].Embedded->Attachments().size(), 1u);
  EXPECT_EQ(LoggedCopies(source), Names{copy->EntryID()});
}

}  // namespace
