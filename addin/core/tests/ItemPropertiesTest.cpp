// User properties and named properties through the client's view and the
// MAPI library's view of one stored item.
#include <gtest/gtest.h>

#include "UtilsFixture.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/FolderField.h"
#include "host/mapi/TVLRDOItem.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLUserProperties.h"
#include "host/mapi/Tags.h"
#include "host/outlook/UserProperties.h"

namespace {

class ItemProperties : public UtilsFixture {
 protected:
  // A fresh inbox note per test, shared by the client view and the library view the tests compare.
  std::shared_ptr<ol::Item> item = NewItem(inbox, "IPM.Note");

  // The library's user properties of the same stored item.
  std::shared_ptr<mapi::TVLUserProperties> RDOProps() {
    // Wraps the same item in the library's safe item, so both views read one stored message.
    auto safe = std::make_shared<mapi::TVLSafeItem>("TVLMailItem");
    safe->SetItem(item);
    return safe->UserProperties();
  }
  // Scans the inbox's folder fields for an exact name match.
  bool InFolderFields(const std::string& name) const {
    for (const auto& f : inbox->UserFields())
      if (f.Name == name) return true;
    return false;
  }
};

TEST_F(ItemProperties, AUserPropertyWrittenThroughOneViewReadsThroughTheOther) {
  utils->SetUserProperty(item->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING);
  utils->SetRDOUserProperty(RDOProps(), PLHPROP_LOGGED, mapi::olYesNo, true);
  // The property is named "PLH Tag" (see the error text below), yet "plh tag" finds it, so lookup
  // by name ignores case.
  EXPECT_EQ(utils->GetRDOUserProperty(RDOProps(), "plh tag").AsString(), "Processing");
  EXPECT_TRUE(utils->GetUserProperty(item->UserProperties(), PLHPROP_LOGGED).AsBool());

  // A second write changes the one property.
  utils->SetRDOUserProperty(RDOProps(), PLHPROP_TAG, mapi::olText, "");
  EXPECT_EQ(utils->GetUserProperty(item->UserProperties(), PLHPROP_TAG).AsString(), "");
  // Still two properties: a write to an existing name replaces the value instead of adding a
  // second property.
  EXPECT_EQ(item->UserProperties()->Count(), 2);

  // A missing property is Empty, which reads as "".
  EXPECT_TRUE(utils->GetUserProperty(item->UserProperties(), PLHPROP_SHARED).IsEmpty());
  EXPECT_TRUE(utils->GetRDOUserProperty(RDOProps(), PLHPROP_SHARED).IsEmpty());
}

TEST_F(ItemProperties, FolderFieldsFollowTheSettings) {
  struct Row {
    bool alwaysUseFolderFields, editFolderFields, forceNoAdd;
    bool added;
  } rows[] = {
      {false, true, false, true},  {false, true, true, false}, {false, false, false, false},
      {false, false, true, false}, {true, true, true, true},   {true, false, true, false},
  };
  int n = 0;
  for (const auto& r : rows) {
    for (bool rdo : {false, true}) {
      // Each row and view gets a new name, "Field 1" to "Field 12", so a field added earlier
      // cannot make a later check pass.
      const std::string name = "Field " + std::to_string(++n);
      SCOPED_TRACE(name + (rdo ? " through the library" : " through the client"));
      host->settings->SetAlwaysUseFolderFields(r.alwaysUseFolderFields);
      host->settings->SetEditFolderFields(r.editFolderFields);
      if (rdo)
        utils->SetRDOUserProperty(RDOProps(), name, mapi::olText, "x", r.forceNoAdd);
      else
        utils->SetUserProperty(item->UserProperties(), name, mapi::olText, "x", r.forceNoAdd);
      EXPECT_EQ(InFolderFields(name), r.added);
    }
  }
}

TEST_F(ItemProperties, APropertyTheStoreWillNotAddRaises91) {
  for (bool rdo : {false, true}) {
    SCOPED_TRACE(rdo ? "library" : "client");
    // The next add of a user property fails, so both views must raise errObjectNotSet with a
    // description naming the property. The Source trail must end in the procedure that made the
    // call.
    session->Faults().FailNext(mapi::Op::AddUserProperty, 0);
    try {
      if (rdo)
        utils->SetRDOUserProperty(RDOProps(), PLHPROP_TAG, mapi::olText, "x");
      else
        utils->SetUserProperty(item->UserProperties(), PLHPROP_TAG, mapi::olText, "x");
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), com::errObjectNotSet);
      EXPECT_EQ(e.Description(), "Failed to add property: PLH Tag");
      EXPECT_TRUE(
          e.Source().ends_with(rdo ? "-->PLHUtils.SetRDOUserProperty" : "-->PLHUtils.SetUserProperty"))
          << e.Source();
    }
  }
  // Neither failed attempt leaves a property behind on the item.
  EXPECT_EQ(item->UserProperties()->Count(), 0);
}

TEST_F(ItemProperties, ANamedPropertyWrittenThroughOneViewReadsThroughTheOther) {
  auto rdo = std::make_shared<mapi::TVLRDOItem>(item->HeldMessage());
  const auto audited = com::Date::FromParts(2024, 3, 1, 9, 30, 0);
  utils->SetNamedProp(item->MAPIOBJECT(), PLHPROP_LASTAUDITED, audited, mapi::PT_SYSTIME);
  utils->SetNamedProp(rdo, PLHPROP_LOGGED_ENTRYIDS, mapi::StringList{"A1", "B2"}, mapi::PT_MV_STRING8);
  // Text properties take the value's text form; numbers name properties too.
  utils->SetNamedProp(rdo, 0x8501, std::int32_t{42});

  EXPECT_EQ(utils->GetNamedProp(rdo, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME).AsDate(), audited);
  EXPECT_EQ(utils->GetNamedProp(item->MAPIOBJECT(), PLHPROP_LOGGED_ENTRYIDS, mapi::PT_MV_STRING8).AsList(),
            (mapi::StringList{"A1", "B2"}));
  EXPECT_EQ(utils->GetNamedProp(item->MAPIOBJECT(), 0x8501), mapi::PropValue("42"));

  // In the add-in's property set, with the value type in the tag's low bits.
  const std::int32_t tag =
      host->mapiUtils->GetIDFromName(rdo, PLHPROP_GUID, PLHPROP_LASTAUDITED, false) | mapi::PT_SYSTIME;
  EXPECT_EQ(item->HeldMessage()->Prop(tag).AsDate(), audited);
  const std::string otherSet = "{00000000-0000-0000-0000-000000000001}";
  // The same name in another property set is a different property, so it reads as Empty.
  EXPECT_TRUE(utils->GetNamedProp(rdo, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME, false, otherSet).IsEmpty());

  // Without Create a name the store does not know reads as nothing.
  EXPECT_TRUE(utils->GetNamedProp(rdo, PLHPROP_SHARED_ENTRYIDS, mapi::PT_MV_STRING8, false).IsEmpty());
  const auto namesBefore = box->NamedProps().size();
  // A read with Create false must not register the name: the store's named-property list keeps its
  // size.
  utils->GetNamedProp(rdo, "Never Written", mapi::PT_STRING8, false);
  EXPECT_EQ(box->NamedProps().size(), namesBefore);
}

TEST_F(ItemProperties, ANamedPropertyWithSaveSavesOnceUnderTheGuard) {
  bool guardDuringSave = false;
  auto sub = inbox->MessageChanged.Subscribe(
      [&](const std::shared_ptr<mapi::Message>&) { guardDuringSave = utils->SquelchItemSend(); });
  session->Faults().ResetCounts();
  // With save true, the write is followed by exactly one Save, made with the guard set. The final
  // true selects the guarded save, and the guard is clear again afterwards.
  utils->SetNamedProp(item->MAPIOBJECT(), PLHPROP_LASTAUDITED, Noonish(), mapi::PT_SYSTIME, true,
                      PLHPROP_GUID, true);
  EXPECT_EQ(session->Faults().Count(mapi::Op::Save), 1);
  EXPECT_TRUE(guardDuringSave);
  EXPECT_FALSE(utils->SquelchItemSend());

  // A write or a save that fails leaves the guard clear and reaches the caller.
  for (auto op : {mapi::Op::SetProp, mapi::Op::Save}) {
    // A failure of either step must still clear the guard, and the error reaches the caller with
    // SetNamedProp in its Source trail.
    session->Faults().FailNext(op, mapi::errFail, "The store refused.");
    try {
      utils->SetNamedProp(item->MAPIOBJECT(), PLHPROP_LASTAUDITED, Noonish(), mapi::PT_SYSTIME, true,
                          PLHPROP_GUID, true);
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), mapi::errFail);
      EXPECT_TRUE(e.Source().ends_with("-->PLHUtils.SetNamedProp")) << e.Source();
    }
    EXPECT_FALSE(utils->SquelchItemSend());
  }
}

}  // namespace
