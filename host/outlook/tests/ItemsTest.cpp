/*
 * Tests a folder's Items collection. Sort is checked under several names for the creation field.
 * The GetFirst and GetNext cursor is checked as items arrive, leave or change their sort place.
 * Find and FindNext are checked with their filter language: field names in brackets, quoted text
 * with doubled quotes, numbers, and/or/not with parentheses, parse errors, and a store fault
 * injected for one call.
 */
#include <functional>
#include <string>
#include <vector>

#include "OutlookFixture.h"
#include "host/mapi/FaultInjector.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"

namespace {

class ItemsTest : public OutlookFixture {
 protected:
  // All test dates fall in one month; d is the day and h the hour, noon by default.
  com::Date Day(int d, int h = 12) { return com::Date::FromParts(2024, 4, d, h); }
  std::shared_ptr<mapi::Message> Mail(const std::string& subject, com::Date created) {
    return b.AddItem(Store(ol::olFolderInbox), "IPM.Note", subject, created);
  }
  // Collects subjects with the GetFirst and GetNext cursor until it returns null.
  std::vector<std::string> Walk(ol::Items& items) {
    std::vector<std::string> out;
    for (auto i = items.GetFirst(); i; i = items.GetNext()) out.push_back(i->Subject());
    return out;
  }
};

// a1 and a2 share a creation day and keep the order they were added in both directions, which is
// what shows the sort is stable.
TEST_F(ItemsTest, SortIsStableAndTakesTheFieldUnderItsShownNames) {
  Mail("b", Day(2));
  Mail("a1", Day(1));
  Mail("c", Day(3));
  Mail("a2", Day(1));
  auto items = Default(ol::olFolderInbox)->Items();
  // The field is accepted under its shown name, its French shown name and its property name, with
  // or without brackets.
  for (const char* name : {"Created", "Créé", "CreationTime", "[CreationTime]", "[Created]"}) {
    SCOPED_TRACE(name);
    items->Sort(name, true);
    EXPECT_EQ(Walk(*items), (std::vector<std::string>{"c", "b", "a1", "a2"}));
    items->Sort(name, false);
    EXPECT_EQ(Walk(*items), (std::vector<std::string>{"a1", "a2", "b", "c"}));
  }
  // A name that only starts a field's name is refused with the parse error.
  EXPECT_EQ(com::ErrorNumberOf([&] { items->Sort("Creation"); }), ol::errCannotParse);
  // The failed Sort left the earlier ascending order in place, so Item(1) is a1.
  EXPECT_EQ(items->Item(1)->Subject(), "a1");
}

// Sorted newest first, the cursor stands after mid when the two new items arrive.
TEST_F(ItemsTest, TheCursorIsAPlaceInTheLiveSortedList) {
  Mail("old", Day(1));
  Mail("mid", Day(2));
  Mail("new", Day(3));
  auto items = Default(ol::olFolderInbox)->Items();
  items->Sort("Created", true);
  EXPECT_EQ(items->GetFirst()->Subject(), "new");
  EXPECT_EQ(items->GetNext()->Subject(), "mid");

  // A newer item lands ahead of the cursor: the next result is the item
  // already read, once; an older one lands behind and is met in turn.
  Mail("newest", Day(4));
  Mail("oldest", Day(1, 1));
  // newest sorts before the cursor, so mid is given a second time; oldest sorts after old and is
  // met in turn.
  EXPECT_EQ(items->GetNext()->Subject(), "mid");
  EXPECT_EQ(items->GetNext()->Subject(), "old");
  EXPECT_EQ(items->GetNext()->Subject(), "oldest");
  EXPECT_FALSE(items->GetNext());
  // Past the end, GetNext keeps returning null.
  EXPECT_FALSE(items->GetNext());
}

// The expected rests show the rule: leaving behind the cursor shifts nothing, and any arrival
// ahead repeats the item read last once.
TEST_F(ItemsTest, AnItemThatLeavesMakesTheWalkNeitherSkipNorRepeatAnother) {
  // Walks of a, b, c, d, e sorted by subject; each row reads a and b, then
  // changes the folder, then reads on to the end.
  struct Row {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> rest;
  };
  // Find with an exact subject filter gives the item to change.
  auto named = [this](const std::string& subject) {
    return Default(ol::olFolderInbox)->Items()->Find("[Subject] = \"" + subject + "\"");
  };
  const Row rows[] = {
      {"the item read last is deleted", [&] { named("b")->Delete(); }, {"c", "d", "e"}},
      {"an item read before is deleted", [&] { named("a")->Delete(); }, {"c", "d", "e"}},
      {"an item not read yet is deleted", [&] { named("d")->Delete(); }, {"c", "e"}},
      {"the item read last moves to another folder",
       [&] { named("b")->Move(Default(ol::olFolderSentMail)); },
       {"c", "d", "e"}},
      {"two items go, one read and one not",
       [&] {
         named("a")->Delete();
         named("c")->Delete();
       },
       {"d", "e"}},
      // An arrival ahead still gives the item read last once more, whatever
      // becomes of the item that arrived.
      {"an item arrives ahead and leaves again",
       [&] {
         Mail("0", Day(1));
         named("0")->Delete();
       },
       {"b", "c", "d", "e"}},
      // A changed sort field: the item leaves its place behind the cursor and
      // arrives ahead of it.
      {"an item not read yet is renamed to sort first",
       [&] {
         auto d = named("d");
         d->SetSubject("0");
         d->Save();
       },
       {"b", "c", "e"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The messages are copied into a new vector before deleting, since each Delete changes the
    // folder's list.
    for (const auto& m : std::vector<std::shared_ptr<mapi::Message>>(inbox->Messages())) m->Delete();
    // All items share a day, so the subject alone sets the order a, b, c, d, e.
    for (const char* s : {"c", "a", "e", "b", "d"}) Mail(s, Day(1));
    auto items = Default(ol::olFolderInbox)->Items();
    items->Sort("Subject");
    ASSERT_EQ(items->GetFirst()->Subject(), "a");
    ASSERT_EQ(items->GetNext()->Subject(), "b");
    row.change();
    std::vector<std::string> rest;
    for (auto i = items->GetNext(); i; i = items->GetNext()) rest.push_back(i->Subject());
    EXPECT_EQ(rest, row.rest);
  }
}

// Deleting the item read first does not disturb the walk, and deleting an item after the walk has
// ended does not restart it.
TEST_F(ItemsTest, AnItemThatLeavesAtTheFirstOrPastTheEndKeepsTheWalk) {
  for (const char* s : {"a", "b", "c"}) Mail(s, Day(1));
  auto items = Default(ol::olFolderInbox)->Items();
  items->Sort("Subject");
  auto a = items->GetFirst();
  a->Delete();
  EXPECT_EQ(items->GetNext()->Subject(), "b");
  EXPECT_EQ(items->GetNext()->Subject(), "c");
  EXPECT_FALSE(items->GetNext());
  items->Item(1)->Delete();
  EXPECT_FALSE(items->GetNext());

  // Find and FindNext keep to the same rule.
  for (const char* s : {"x1", "x2", "x3"}) Mail(s, Day(2));
  auto found = items->Find("[Subject] <> \"c\"");
  ASSERT_EQ(found->Subject(), "x1");
  found->Delete();
  EXPECT_EQ(items->FindNext()->Subject(), "x2");
}

// Five contacts whose addresses are spread over the three e-mail fields, two of them holding quote
// characters.
class FindTest : public ItemsTest {
 protected:
  void SetUp() override {
    auto c = Store(ol::olFolderContacts);
    b.AddContact(c, "Ann", "ann@example.com");
    b.AddContact(c, "O'Brien", "x@example.com", "o\"brien@example.com");
    b.AddContact(c, "Quote", "a\"\" or \"\"b@example.com");
    // Anne's third address differs from Ann's first only in case, and both are expected from one
    // search.
    b.AddContact(c, "Anne", "", "", "ANN@example.com");
    b.AddContact(c, "Other", "other@example.com");
  }
  // The address goes between the quotes unchanged, so the caller must double any quote it
  // contains.
  static std::string Filter(const std::string& address) {
    const std::string q = "\"";
    return "[Email1Address] = " + q + address + q + " or [Email2Address] = " + q + address + q +
           " or [Email3Address] = " + q + address + q;
  }
  // Walks the matches with Find and FindNext and returns each contact's full name.
  std::vector<std::string> FindAll(const std::string& filter) {
    auto items = Default(ol::olFolderContacts)->Items();
    std::vector<std::string> out;
    for (auto i = items->Find(filter); i; i = items->FindNext())
      out.push_back(std::dynamic_pointer_cast<ol::ContactItem>(i)->FullName());
    return out;
  }
};

TEST_F(FindTest, FindsEveryContactWithTheAddressInAnyOfItsThreeFields) {
  EXPECT_EQ(FindAll(Filter("ann@example.com")), (std::vector<std::string>{"Ann", "Anne"}));
  EXPECT_EQ(FindAll(Filter("nobody@example.com")), std::vector<std::string>{});
  // Ann is excluded by name and Anne has an empty first address, which leaves the other three.
  EXPECT_EQ(FindAll("[Email1Address] <> \"\" and not ([FullName] = \"Ann\")"),
            (std::vector<std::string>{"O'Brien", "Quote", "Other"}));
  // Numbers compare as numbers (a field without a value reads as 0).
  EXPECT_EQ(FindAll("[Sensitivity] = 0.0 and [FullName] = \"Ann\""), std::vector<std::string>{"Ann"});
  // No contact has a Sensitivity other than 0 here, so this finds nothing.
  EXPECT_EQ(FindAll("[Sensitivity] > -1 and [Sensitivity] <> 0"), std::vector<std::string>{});
}

TEST_F(FindTest, QuotesInAnAddressAreText) {
  // With its quotes doubled, an address is one value whatever it holds.
  EXPECT_EQ(FindAll(Filter("o\"\"brien@example.com")), std::vector<std::string>{"O'Brien"});
  // Each """" in the C++ text stands for two quotes in the filter, which read as one quote of the
  // stored address.
  EXPECT_EQ(FindAll(Filter("a\"\"\"\" or \"\"\"\"b@example.com")), std::vector<std::string>{"Quote"});
  // The doubled quote keeps the or clause inside the text, so it matches no address rather than
  // every one.
  EXPECT_EQ(FindAll(Filter("x\"\" or [Email1Address] <> \"\"")), std::vector<std::string>{});
  // Left single, the quote ends the text early and the filter does not parse.
  auto items = Default(ol::olFolderContacts)->Items();
  EXPECT_EQ(com::ErrorNumberOf([&] { items->Find(Filter("o\"brien@example.com")); }), ol::errCannotParse);
}

// After any refused filter, FindNext gives nothing, so a failed Find leaves no match behind to
// continue from.
TEST_F(FindTest, AMalformedFilterRaisesAndNeverMatchesEverything) {
  const char* bad[] = {
      "",
      "Email1Address = \"ann@example.com\"",
      "[Email1Address] \"ann@example.com\"",
      "[Email1Address] = \"ann@example.com",
      "[Email1Address] = ann@example.com",
      "[Email1Address = \"ann@example.com\"",
      "[NoSuchField] = \"ann@example.com\"",
      "[Email1Address] = \"ann@example.com\" or",
      "[Email1Address] = \"ann@example.com\" xor [Email2Address] = \"b\"",
      "([Email1Address] = \"ann@example.com\"",
      "[Email1Address] = \"a\")",
      "[Email1Address] = \"a\" [Email2Address] = \"b\"",
      "[Sensitivity] = -",
      "[Sensitivity] = 1.2.3",
      "[Sensitivity] = 1x",
      "[Sensitivity] = 1.",
  };
  auto items = Default(ol::olFolderContacts)->Items();
  for (const char* f : bad) {
    SCOPED_TRACE(f);
    EXPECT_EQ(com::ErrorNumberOf([&] { items->Find(f); }), ol::errCannotParse);
    EXPECT_FALSE(items->FindNext());
  }
}

TEST_F(FindTest, ARefusedAddressAccessRaisesTheClientsError) {
  // The fault is armed for the next Find only.
  session->Faults().FailNext(mapi::Op::Find, ol::errAddressAccessRefused);
  auto items = Default(ol::olFolderContacts)->Items();
  EXPECT_EQ(com::ErrorNumberOf([&] { items->Find(Filter("ann@example.com")); }), ol::errAddressAccessRefused);
  // The same search succeeds once the injected fault has been used.
  EXPECT_TRUE(items->Find(Filter("ann@example.com")));
}

}  // namespace
