// The road of one item through its logging job: screened, its contacts
// found, copied into the folderset's folders, the copies linked and the
// source marked, once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/mapi/FaultInjector.h"
#include "host/outlook/Application.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"

namespace {

using Names = std::vector<std::string>;

class RoadTest : public LoggingFixture {
 protected:
  // An item of the class in the folder, linked to Carol, with Carol as
  // recipient (an attendee, a task's assignee).
  std::shared_ptr<mapi::Message> LinkedItem(const std::shared_ptr<mapi::Folder>& folder,
                                            const std::string& messageClass, const std::string& subject) {
    auto m = b.AddItem(folder, messageClass, subject);
    m->SetBody("Agenda: the offer.");
    m->AddRecipient(mapi::Recipient{"Carol", "carol@client.example", "SMTP", "carol@client.example", 1});
    m->Save();
    LinkTo(m, {carol});
    return m;
  }
};

enum Kind { Mail, Sent, Meeting, Task };
enum Dest { Nowhere, MailFolder, Journal, Calendar, Tasks };

// One road: the item kind, the folderset's shared folders and flags, the settings and client
// version, and the expected result. A Dest of Nowhere means no copy is expected for that role.
struct Road {
  const char* name;
  Kind kind;
  // The folderset's shared folders and flags.
  bool withShared;
  std::int32_t flags;
  // Settings and the client.
  bool libraryCopy;
  bool strip;
  const char* version;
  // Where the copies land, and whether the source goes.
  Dest logTo, sharedTo;
  bool sourceDeleted;
};

// Flag bits for the folderset, combined with | in the table. In the rows shown, routed meetings
// and tasks keep their source only when kPersonalCopy is also set.
constexpr std::int32_t kLogRouted = TrackedContactFolder::Flag_LogRoutedItemsBit;
constexpr std::int32_t kPersonalCopy = TrackedContactFolder::Flag_LeavePersonalCopyBit;

// Each row of the table runs through the loop below as one full pass: fresh folders, one source
// item, one Log call, then checks on every folder and on the source.
TEST_F(RoadTest, AnItemIsCopiedLinkedAndMarkedOnce) {
  // Worked rows: "meeting routed" has shared folders and flags 0, so it expects no logged copy,
  // one copy in Calendar, and the source gone. Adding kLogRouted | kPersonalCopy adds a Journal
  // copy and keeps the source. kLogRouted alone, as in the task row, still deletes it.
  const Road roads[] = {
      {"received mail, library's copy", Mail, false, 0, true, false, "12.0.0.6423", MailFolder, Nowhere,
       false},
      {"received mail, client's copy", Mail, false, 0, false, false, "12.0.0.6423", MailFolder, Nowhere,
       false},
      {"received mail, first client version, stripped", Mail, false, 0, true, true, "9.0.0.2711", MailFolder,
       Nowhere, false},
      {"sent mail", Sent, false, 0, true, false, "11.0.0.8312", MailFolder, Nowhere, false},
      {"meeting", Meeting, false, 0, true, true, "10.0.0.6626", Journal, Nowhere, false},
      {"task", Task, false, 0, false, false, "12.0.0.6423", Journal, Nowhere, false},
      {"meeting routed", Meeting, true, 0, true, false, "12.0.0.6423", Nowhere, Calendar, true},
      {"meeting routed and logged, personal copy", Meeting, true, kLogRouted | kPersonalCopy, false, true,
       "12.0.0.6423", Journal, Calendar, false},
      {"task routed and logged", Task, true, kLogRouted, true, true, "12.0.0.6423", Journal, Tasks, true},
  };
  const auto boxesBefore = Boxes().size();
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    // Restart comes first, so the version and settings set next hold for this road only.
    Restart();
    app->SetVersion(road.version);
    Configure([&](RegSettings& s) {
      ClearFoldersets(s);
      s.SetUseRedemptionCopy(road.libraryCopy);
      s.SetStripAttachments(road.strip);
    });
    // Folder names carry the road's name so each pass creates its own distinct folders.
    const std::string n = road.name;
    std::shared_ptr<mapi::Folder> folders[] = {
        nullptr, b.AddFolder(pub->RootFolder(), n + " mail", mapi::olMailItem),
        b.AddFolder(pub->RootFolder(), n + " journal", mapi::olJournalItem),
        b.AddFolder(pub->RootFolder(), n + " calendar", mapi::olAppointmentItem),
        b.AddFolder(pub->RootFolder(), n + " tasks", mapi::olTaskItem)};
    // Mail and journal folders are always associated. Calendar and tasks are added only for roads
    // with shared folders, so in the "meeting" row the Calendar folder must stay empty.
    Assoc assoc{folders[MailFolder], folders[Journal]};
    if (road.withShared) {
      assoc.calendar = folders[Calendar];
      assoc.tasks = folders[Tasks];
    }
    TrackClients(assoc, road.flags);

    std::shared_ptr<mapi::Message> source;
    switch (road.kind) {
      case Mail:
        source = MailFromCarol();
        break;
      case Sent:
        source = MailToCarol();
        break;
      case Meeting:
        source = LinkedItem(Store(mapi::olFolderCalendar), "IPM.Appointment", "Kick-off");
        break;
      case Task:
        source = LinkedItem(Store(mapi::olFolderTasks), "IPM.Task", "Send the contract");
        break;
    }
    // Only received mail counts as incoming and only sent mail as outgoing; meetings and tasks
    // pass false for both.
    const bool incoming = road.kind == Mail, outgoing = road.kind == Sent;
    // The id and flags are read before Log, because on roads with sourceDeleted the source no
    // longer exists afterwards.
    const std::string sourceId = source->EntryID();
    const std::int32_t sourceFlags = source->Prop(mapi::PR_MESSAGE_FLAGS).AsLong();

    Log(source, incoming, outgoing);

    auto copyIn = [&](Dest dest, bool logged) -> std::string {
      const auto& folder = folders[dest];
      if (folder->Messages().size() != 1u) {
        ADD_FAILURE() << folder->Name() << " holds " << folder->Messages().size() << " items";
        return {};
      }
      auto copy = folder->Messages().front();
      EXPECT_EQ(copy->MessageClass(), source->MessageClass());
      EXPECT_EQ(copy->Subject(), source->Subject());
      EXPECT_EQ(copy->Body(), source->Body());
      for (auto tag : {mapi::PR_CLIENT_SUBMIT_TIME, mapi::PR_MESSAGE_DELIVERY_TIME})
        EXPECT_EQ(copy->Prop(tag).AsString(), source->Prop(tag).AsString());
      // Only the MSGFLAG_UNSENT bit is compared, so a copy of sent mail and a copy of received
      // mail each keep the source's sent state.
      EXPECT_EQ(copy->Prop(mapi::PR_MESSAGE_FLAGS).AsLong() & mapi::MSGFLAG_UNSENT,
                sourceFlags & mapi::MSGFLAG_UNSENT);
      EXPECT_EQ(LinkNames(copy), Names{"Carol Client"});
      // Attachments are dropped only from logged copies, and only when strip is set; a shared copy
      // always keeps every attachment.
      EXPECT_EQ(copy->Attachments().size(), logged && road.strip ? 0u : source->Attachments().size());
      EXPECT_EQ(Tag(copy), "");
      return copy->EntryID();
    };
    // Each list holds at most one id, in the order LoggedCopies and SharedCopies are expected to
    // report them.
    std::vector<std::string> logged, shared;
    if (road.logTo != Nowhere) logged.push_back(copyIn(road.logTo, true));
    if (road.sharedTo != Nowhere) shared.push_back(copyIn(road.sharedTo, false));
    // Every folder that is not this road's log or shared destination must stay empty.
    for (Dest d : {MailFolder, Journal, Calendar, Tasks}) {
      if (d != road.logTo && d != road.sharedTo) {
        EXPECT_TRUE(folders[d]->Messages().empty()) << folders[d]->Name();
      }
    }

    // The source must be gone exactly when the road says it is deleted.
    EXPECT_EQ(session->FindMessage(sourceId) == nullptr, road.sourceDeleted);
    if (!road.sourceDeleted) {
      EXPECT_EQ(Tag(source), "");
      // The logged and shared markers are expected to be true only when a copy of that kind was
      // made.
      EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsBool(), !logged.empty());
      EXPECT_EQ(UserProp(source, PLHPROP_SHARED).AsBool(), !shared.empty());
      EXPECT_EQ(LoggedCopies(source), logged);
      EXPECT_EQ(SharedCopies(source), shared);
      EXPECT_EQ(LinkNames(source), Names{"Carol Client"});
      EXPECT_EQ(source->Named(PLHPROP_GUID, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME).AsDate(), Noonish());

      // Delivered again, the marked item makes no second copy.
      Log(source, incoming, outgoing);
      for (Dest d : {MailFolder, Journal, Calendar, Tasks}) EXPECT_LE(folders[d]->Messages().size(), 1u);
    }
    EXPECT_EQ(Boxes().size(), boxesBefore);
    // The job queue must be drained after every road.
    EXPECT_EQ(Queue()->QueuedJobsCount(), 0);
  }
}

// A meeting for two foldersets with a log folder each and one shared
// calendar: the shared copy is made only after both logged copies, also
// when the first of them failed (for a reason that no later try mends: one
// that may pass would have the job tried again). With "StripAttachments"
// set, the logged
// copies lose the meeting's attachment and the shared copy keeps it.
TEST_F(RoadTest, TheSharedCopyComesAfterBothLogCopies) {
  // The suppliers folderset has only a journal. The client folderset gets the shared calendar and
  // flags kLogRouted | kPersonalCopy, so one meeting linked to both Carols yields two logged
  // copies and one shared copy.
  auto suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  auto suppliersJournal = b.AddFolder(pub->RootFolder(), "Suppliers Journal", mapi::olJournalItem);
  auto carolAtSuppliers = b.AddContact(suppliers, "Carol at Suppliers", "carol@client.example");
  Configure([](RegSettings& s) { s.SetStripAttachments(true); });
  Assoc clientsFolders{nullptr, clientsJournal};
  clientsFolders.calendar = sharedCalendar;
  AddFolderset(suppliers, Assoc{nullptr, suppliersJournal});
  TrackClients(clientsFolders, kLogRouted | kPersonalCopy);
  // The pass with a failure runs second, under its own subject, so copiesOf counts only that
  // pass's copies.
  for (bool firstFails : {false, true}) {
    SCOPED_TRACE(firstFails);
    log.messages.clear();
    const std::string subject = firstFails ? "Meeting, first copy fails" : "Meeting";
    auto source = LinkedItem(Store(mapi::olFolderCalendar), "IPM.Appointment", subject);
    LinkTo(source, {carolAtSuppliers});
    source->AddAttachment(mapi::Attachment{"agenda.pdf", "agenda.pdf", mapi::olByValue, 0, "%PDF", nullptr});
    source->Save();
    // Only the first save into the client journal fails, with errNoSupport; the fault count of 1
    // lets later saves through.
    if (firstFails)
      session->Faults().FailWhen(
          mapi::Op::Save, [&](const mapi::Operation& op) { return op.folder == clientsJournal.get(); },
          mapi::errNoSupport, {}, 1);
    Log(source, false, false);
    session->Faults().Clear();
    std::vector<std::string> activated;
    // The 18-character prefix "Activated: Create " is followed by a 6-character word, "logged" or
    // "Shared", so activation order reduces to those words.
    for (const auto& [text, warning] : log.messages)
      if (text.rfind("Activated: Create ", 0) == 0) activated.push_back(text.substr(18, 6));
    EXPECT_EQ(activated, (Names{"logged", "logged", "Shared"}));
    auto copiesOf = [&](const std::shared_ptr<mapi::Folder>& f) {
      std::vector<std::shared_ptr<mapi::Message>> found;
      for (const auto& m : f->Messages())
        if (m->Subject() == subject) found.push_back(m);
      return found;
    };
    // After the failed save no client journal copy exists, yet the shared copy is still made.
    ASSERT_EQ(copiesOf(clientsJournal).size(), firstFails ? 0u : 1u);
    ASSERT_EQ(copiesOf(suppliersJournal).size(), 1u);
    ASSERT_EQ(copiesOf(sharedCalendar).size(), 1u);
    EXPECT_TRUE(copiesOf(suppliersJournal).front()->Attachments().empty());
    if (!firstFails) {
      EXPECT_TRUE(copiesOf(clientsJournal).front()->Attachments().empty());
    }
    EXPECT_EQ(copiesOf(sharedCalendar).front()->Attachments().size(), 1u);
    // The failed pass leaves one box; the first pass leaves none, and the count is not reset
    // between passes.
    EXPECT_EQ(Boxes().size(), firstFails ? 1u : 0u);
  }
}

}  // namespace
