/*
 * Declares a bar named "PLH" and six buttons to a late-bound command-bar manager and reacts to its
 * events; it builds no bars itself. Initialize subscribes to the host's events, then StartManager
 * creates the manager, connects a sink and calls Specify, in that order. ManagerSink forwards each
 * manager event to the matching DeckWarden_ handler through a weak reference. Those handlers label
 * new buttons, show the bar only for tracked contact folders, and carry out clicks: a journal
 * entry, one of the client's own commands, or a Word letter. A change of settings tears the
 * manager down, makes a new one and installs or uninstalls the bar.
 */
#include "addin/toolbars/Toolbars.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/letters/WordLetterHandler.h"
#include "addin/toolbars/IToolbarsHost.h"
#include "addin/tracking/TrackedContactFolder.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Connection.h"
#include "host/com/Date.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLCurrentUser.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/Tags.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarButton.h"
#include "host/office/CommandBarControl.h"
#include "host/office/CommandBars.h"
#include "host/office/Constants.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Items.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/Selection.h"
#include "host/win/Clock.h"
#include "host/win/Locale.h"
#include "host/win/MessageBox.h"
#include "host/word/Application.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "host/word/LetterContent.h"
#include "host/word/Variables.h"
#include "support/AppObject.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

using modResourceAccess::GetResString;

// Module name given to every Logs, Propagates and RecoversFrom call, so each logged error is
// reported under it.
constexpr char kModule[] = "Toolbars";
// The same name is used to declare the bar and to look it up again in a window through Item.
constexpr char kBarName[] = "PLH";
// The manager's window classes.
constexpr std::int32_t dwkExplorer = 0;
constexpr std::int32_t dwkInspector = 1;

// The buttons in the order they are declared, with their captions.
struct Button {
  const char* Tag;
  std::int32_t Caption;
};
// Specify, Installed and DeckWarden_ControlCreated all walk this table. A control whose tag is not
// listed here gets no caption from it.
constexpr Button kButtons[] = {
    {"PLH_PhoneCall", 1202}, {"PLH_Email", 1203},       {"PLH_FileLink", 1204},
    {"PLH_Note", 1205},      {"PLH_Appointment", 1206}, {"PLH_Letter", 1210},
};

// The client's own commands that three of the buttons run, found by
// identifier on its menu bar.
struct Command {
  const char* Tag;
  std::int32_t Id;
};
// A clicked tag found here runs the command with that Id. A tag that is neither here nor a journal
// or letter tag does nothing.
constexpr Command kClientCommands[] = {
    {"PLH_Email", 1978}, {"PLH_FileLink", 5418}, {"PLH_Appointment", 5433}};
constexpr char kMenuBar[] = "Menu Bar";

// Journal entry types: "Phone Call" and "Note".
constexpr std::int32_t kPhoneCallType = 52;
constexpr std::int32_t kNoteType = 54;
// Resource identifiers, each read through GetResString.
constexpr std::int32_t kAskLinkAllText = 1207;
constexpr std::int32_t kLetterSubjectText = 1209;
constexpr std::int32_t kProductName = 2;
constexpr std::int32_t kJournalInDeletedItemsText = 3040;
// A selection this long may be too much for the client to link at once.
constexpr std::int32_t kManyItems = 30;

// Tries the inspector cast first. Any other object must be an explorer, or com::Required gets a
// null pointer.
std::shared_ptr<office::CommandBars> CommandBarsOf(const com::ObjectPtr& window) {
  if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(window)) return inspector->CommandBars();
  return com::Required(std::dynamic_pointer_cast<ol::Explorer>(window))->CommandBars();
}

}  // namespace

// Receives the manager's events for a command bar that may be gone: the
// manager holds its sinks, so the sink must not hold the command bar.
class Toolbars::ManagerSink : public com::Object {
 public:
  explicit ManagerSink(std::weak_ptr<Toolbars> owner) : m_Owner(std::move(owner)) {}

  com::Variant Invoke(std::string_view name, com::Args& args) override {
    // The locked pointer keeps the owner alive for the whole dispatch. After the owner is gone,
    // lock fails and the event is dropped.
    auto owner = m_Owner.lock();
    if (!owner || args.empty()) return {};
    // The cast yields null when the argument is of another type; the handlers then meet that null
    // in com::Required.
    const auto arg = args[0].AsObject();
    if (com::IEquals(name, "BarCreated")) {
      owner->DeckWarden_BarCreated(std::dynamic_pointer_cast<office::CommandBar>(arg));
    } else if (com::IEquals(name, "ControlCreated")) {
      owner->DeckWarden_ControlCreated(std::dynamic_pointer_cast<office::CommandBarControl>(arg));
    } else if (com::IEquals(name, "UpdateBar")) {
      owner->DeckWarden_UpdateBar(std::dynamic_pointer_cast<office::CommandBar>(arg));
    } else if (com::IEquals(name, "UpdateControl")) {
      owner->DeckWarden_UpdateControl(std::dynamic_pointer_cast<office::CommandBarControl>(arg));
    } else if (com::IEquals(name, "ButtonClicked") && args.size() == 2) {
      bool cancelDefault = args[1].AsBool();
      owner->DeckWarden_ButtonClicked(std::dynamic_pointer_cast<office::CommandBarButton>(arg),
                                      &cancelDefault);
      args[1] = cancelDefault;
    }
    // ComboSelChanged and OutlookClosed are not ours: the manager ends
    // itself when the client's last window has closed.
    return {};
  }

 private:
  std::weak_ptr<Toolbars> m_Owner;
};

Toolbars::Toolbars() = default;
Toolbars::~Toolbars() = default;

void Toolbars::Initialize(std::shared_ptr<IToolbarsHost> ParleyholdApp, const std::string& theProgID) {
  // shared_from_this requires the object to be owned by a shared_ptr. It also keeps this alive
  // while Kill drops m_Addin on the failure path.
  auto self = shared_from_this();
  PropagatesAfter(
      kModule, "Initialize", [&] { Kill(); },
      [&] {
        m_Addin = com::Required(std::move(ParleyholdApp));
        // Both subscriptions capture the raw this pointer, so Kill resets them before anything
        // else is released.
        m_AddinKill = m_Addin->KillEvent().Subscribe([this] { Addin_Kill(); });
        m_AddinRegSettingsChanged = m_Addin->RegSettingsChangedEvent().Subscribe(
            [this](const std::shared_ptr<::RegSettings>& Old) { Addin_RegSettingsChanged(Old); });
        // Must be set before StartManager, which passes it to the manager's Initialize.
        m_ProgID = theProgID;
        StartManager();
        // Switched on where the options page did not install them (a value
        // set by an administrator or a settings file, a saved layout lost):
        // they are made now, or the user would never see them.
        if (com::Required(m_Addin->RegSettings())->ShowPLH2Buttons() && !Installed())
          com::CallByName(m_DeckWarden, "Install");
      });
}

void Toolbars::StartManager() {
  // A manager left alive would go on tracking every window and holding its
  // bars for nobody.
  KillManager();
  // m_DeckWarden is assigned before Advise and Initialize, since Specify and the events use it.
  m_DeckWarden = com::CreateObject(kDeckWardenProgID);
  m_DeckWardenEvents = com::Advise(
      m_DeckWarden, std::make_shared<ManagerSink>(std::static_pointer_cast<Toolbars>(shared_from_this())));
  // The client application and the ProgID are passed on; Specify runs only after this call.
  com::CallByName(m_DeckWarden, "Initialize",
                  {com::Variant(com::Required(m_Addin)->OLApp()), m_ProgID, false});
  Specify();
}

void Toolbars::KillManager() {
  // The member is cleared first, and the events are cut before Kill, so nothing the manager raises
  // while ending reaches a handler.
  auto manager = std::exchange(m_DeckWarden, nullptr);
  m_DeckWardenEvents.Reset();
  // Errors are swallowed, so KillManager and Kill never raise.
  if (manager) IgnoreErrors([&] { com::CallByName(manager, "Kill"); });
}

void Toolbars::Specify() {
  Propagates(kModule, "Specify", [&] {
    // The bar is declared for both window classes whatever the settings say; only the buttons
    // depend on ShowPLH2ButtonsOnInspectors.
    com::CallByName(m_DeckWarden, "SpecifyBar", {kBarName, dwkExplorer});
    com::CallByName(m_DeckWarden, "SpecifyBar", {kBarName, dwkInspector});
    auto specifyButtons = [&](std::int32_t windowClass) {
      for (const auto& b : kButtons)
        com::CallByName(m_DeckWarden, "SpecifyControl",
                        {b.Tag, office::ControlButton, windowClass, kBarName, 0, 1, -1});
    };
    specifyButtons(dwkExplorer);
    auto addin = com::Required(m_Addin);
    // Recorded so Installed checks inspector buttons only when they were declared. Outlook9
    // reporting true turns them off even when the setting asks for them.
    m_ButtonsOnInspectors = com::Required(addin->RegSettings())->ShowPLH2ButtonsOnInspectors() &&
                            !com::Required(addin->Utils())->Outlook9();
    if (m_ButtonsOnInspectors) specifyButtons(dwkInspector);
  });
}

bool Toolbars::Installed() const {
  bool installed = false;
  // Any failure is a "no": a window without the bar raises below.
  IgnoreErrors("Toolbars.Installed", [&] {
    auto client = com::Required(com::Required(m_Addin)->OLApp());
    std::vector<com::ObjectPtr> windows;
    // Both collections are indexed from 1 to Count.
    for (std::int32_t i = 1; i <= client->Explorers()->Count(); ++i)
      windows.push_back(client->Explorers()->Item(i));
    for (std::int32_t i = 1; i <= client->Inspectors()->Count(); ++i)
      windows.push_back(client->Inspectors()->Item(i));
    // With no window open, installed stays false, so Initialize installs.
    if (windows.empty()) return;
    for (const auto& window : windows) {
      auto bars = CommandBarsOf(window);
      bars->Item(kBarName);  // raises when the window has no such bar
      // An inspector without declared buttons only needs the bar, which Item checked above.
      if (!std::dynamic_pointer_cast<ol::Explorer>(window) && !m_ButtonsOnInspectors) continue;
      for (const auto& b : kButtons)
        if (!bars->FindControls(office::ControlCriteria{office::ControlButton, 1, b.Tag, false})) return;
    }
    installed = true;
  });
  return installed;
}

void Toolbars::Kill() {
  auto self = shared_from_this();
  // The subscriptions go first, so no host event reaches an object whose m_Addin is already null.
  m_AddinKill.Reset();
  m_AddinRegSettingsChanged.Reset();
  m_Addin.reset();
  KillManager();
}

void Toolbars::Addin_RegSettingsChanged(const std::shared_ptr<::RegSettings>& OldSettings) {
  auto self = shared_from_this();
  Logs(kModule, "Addin_RegSettingsChanged", [&] {
    const auto settings = com::Required(com::Required(m_Addin)->RegSettings());
    const auto old = com::Required(OldSettings);
    // Worked cases: off→on starts a manager and installs; on→off uninstalls and kills it; on→on
    // with a changed inspector setting does both; every other change does nothing. While the
    // buttons are off, a change of the inspector setting reaches the manager's declarations only
    // at the next StartManager.
    const bool now = settings->ShowPLH2Buttons();
    const bool before = old->ShowPLH2Buttons();
    // Buttons on inspectors that come or go are made or deleted as all the
    // buttons are: the old declarations delete what they made, then new ones
    // make theirs.
    const bool redeclare =
        now && before && settings->ShowPLH2ButtonsOnInspectors() != old->ShowPLH2ButtonsOnInspectors();
    // Without a manager, for example after a failed start, there is nothing to uninstall.
    if (before && (!now || redeclare) && m_DeckWarden) {
      com::CallByName(m_DeckWarden, "Uninstall");
      KillManager();
    }
    if (now && (!before || redeclare)) {
      StartManager();
      com::CallByName(m_DeckWarden, "Install");
    }
  });
}

void Toolbars::DeckWarden_BarCreated(const std::shared_ptr<office::CommandBar>& bar) {
  auto self = shared_from_this();
  Logs(kModule, "DeckWarden_BarCreated", [&] {
    // A new bar is placed at the top, and then its visibility is worked out as on any update.
    com::Required(bar)->SetPosition(office::BarTop);
    DeckWarden_UpdateBar(bar);
  });
}

void Toolbars::DeckWarden_ControlCreated(const std::shared_ptr<office::CommandBarControl>& Ctrl) {
  auto self = shared_from_this();
  Logs(kModule, "DeckWarden_ControlCreated", [&] {
    const std::string tag = com::Required(Ctrl)->Tag();
    for (const auto& b : kButtons)
      if (tag == b.Tag) Ctrl->SetCaption(GetResString(b.Caption));
    Ctrl->SetVisible(true);
  });
}

void Toolbars::DeckWarden_UpdateBar(const std::shared_ptr<office::CommandBar>& bar) {
  auto self = shared_from_this();
  // Starts false, so any failure below hides the bar.
  bool show = false;
  IgnoreErrors([&] {
    auto addin = com::Required(m_Addin);
    // With the buttons off, a bar left from an earlier session stays hidden.
    if (!com::Required(addin->RegSettings())->ShowPLH2Buttons()) return;
    const auto window = com::Required(bar)->Parent();
    std::shared_ptr<ol::MAPIFolder> folder;
    if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(window)) {
      // An inspector is judged by its current item's folder, so a mail or an untracked contact
      // hides the bar.
      folder = com::Required(inspector->CurrentItem())->Parent();
    } else if (auto explorer = std::dynamic_pointer_cast<ol::Explorer>(window)) {
      // The selection's first contact wins over the current folder. A tracked folder whose
      // selection starts with an untracked contact hides the bar.
      if (auto contact = ContactOfWindow(explorer)) {
        folder = contact->Parent();
      } else {
        auto current = com::Required(explorer->CurrentFolder());
        // An empty folder hides the bar, even if it is tracked.
        if (current->Items()->Count() < 1) return;
        folder = current;
      }
    } else {
      return;
    }
    show = com::Required(addin->TrackedContacts())->IsTrackedFolder(folder);
  });
  // Kept separate so the bar is still hidden when the first block failed.
  IgnoreErrors([&] { com::Required(bar)->SetVisible(show); });
}

void Toolbars::DeckWarden_UpdateControl(const std::shared_ptr<office::CommandBarControl>& Ctrl) {
  // Buttons are always visible; the bar's visibility alone does the hiding.
  IgnoreErrors([&] { com::Required(Ctrl)->SetVisible(true); });
}

std::shared_ptr<ol::ContactItem> Toolbars::ContactOfWindow(const com::ObjectPtr& window) {
  std::shared_ptr<ol::ContactItem> contact;
  IgnoreErrors([&] {
    if (auto explorer = std::dynamic_pointer_cast<ol::Explorer>(window)) {
      auto selection = explorer->Selection();
      // Only the first selected item counts. A non-contact yields null from the cast.
      if (selection && selection->Count() > 0)
        contact = std::dynamic_pointer_cast<ol::ContactItem>(selection->Item(1));
    } else if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(window)) {
      contact = std::dynamic_pointer_cast<ol::ContactItem>(inspector->CurrentItem());
    }
  });
  return contact;
}

void Toolbars::DeckWarden_ButtonClicked(const std::shared_ptr<office::CommandBarButton>& Ctrl, bool*) {
  auto self = shared_from_this();
  std::shared_ptr<ol::JournalItem> entry;
  auto click = [&] {
    // Button → its bar → the bar's window.
    const auto window = com::Required(com::Required(Ctrl)->Parent())->Parent();
    const auto contact = ContactOfWindow(window);
    // A window with no contact makes every button a silent no-op, with nothing logged.
    if (!contact) return;
    const std::string tag = Ctrl->Tag();

    if (tag == "PLH_PhoneCall" || tag == "PLH_Note") {
      // Assigned to the outer entry so the cleanup after a failure can delete it.
      entry = std::dynamic_pointer_cast<ol::JournalItem>(
          com::Required(com::Required(m_Addin)->OLApp())->CreateItem(ol::olJournalItem));
      com::Required(entry);
      LinkSelection(*entry, window, contact);
      // Companies and categories come from the first contact only, even when several contacts are
      // linked.
      entry->SetCompanies(contact->Companies());
      entry->SetCategories(contact->Categories());
      entry->SetType(GetResString(tag == "PLH_PhoneCall" ? kPhoneCallType : kNoteType));
      // The user completes and saves it.
      entry->Display(false);
      return;
    }
    for (const auto& c : kClientCommands) {
      if (tag != c.Tag) continue;
      // What the client cannot find or run is simply not done.
      IgnoreErrors([&] {
        auto menuBar = CommandBarsOf(window)->Item(kMenuBar);
        office::ControlCriteria byId;
        byId.Id = c.Id;
        // FindControl is called with true, which lets it search below the top level of the menu
        // bar.
        if (auto command = menuBar->FindControl(byId, true)) command->Execute();
      });
      return;
    }
    if (tag == "PLH_Letter") NewLetter(contact);
  };
  // Stays true only when click raised, because LogsAndShows handles the error and returns.
  bool failed = true;
  LogsAndShows(kModule, "DeckWarden_ButtonClicked", [&] {
    click();
    failed = false;
  });
  // A failed click leaves no half-made entry behind.
  if (failed && entry)
    IgnoreErrors([&] { com::Required(com::Required(m_Addin)->Utils())->PermDeleteItem(entry); });
}

void Toolbars::LinkSelection(ol::JournalItem& entry, const com::ObjectPtr& window,
                             const std::shared_ptr<ol::ContactItem>& contact) {
  IgnoreErrors([&] {
    auto explorer = std::dynamic_pointer_cast<ol::Explorer>(window);
    if (!explorer) {
      // In an inspector only its own contact is linked. The contact parameter is not used for
      // explorers.
      if (std::dynamic_pointer_cast<ol::Inspector>(window)) entry.Links()->Add(contact);
      return;
    }
    auto selection = com::Required(explorer->Selection());
    // Cancel links nothing, but the entry still opens: 31 selected and Cancel gives 0 links.
    if (selection->Count() >= kManyItems && win::MsgBox(GetResString(kAskLinkAllText), win::vbOKCancel,
                                                        GetResString(kProductName)) == win::vbCancel)
      return;
    // Selected items that are not contacts are skipped.
    for (std::int32_t i = 1; i <= selection->Count(); ++i)
      if (auto selected = std::dynamic_pointer_cast<ol::ContactItem>(selection->Item(i)))
        entry.Links()->Add(selected);
  });
}

void Toolbars::NewLetter(const std::shared_ptr<ol::ContactItem>& contact) {
  Propagates(kModule, "NewLetter", [&] {
    auto addin = com::Required(m_Addin);
    // A contact whose folderset is missing, or names no journal, fails here. ButtonClicked then
    // logs the error and shows it.
    auto folderset = com::Required(com::Required(addin->TrackedContacts())->FoldersetFor(contact->Parent()));
    auto journal = com::Required(folderset->JournalFolder());
    // A journal the user deleted would lose the letter when Deleted Items
    // is emptied: the user hears so before writing it, and what to do.
    // Nothing is wrong with the client, so the box says only that; the
    // refusal is logged all the same for whoever looks after the settings.
    const bool refused = RecoversFrom(
        {mapi::errMovedOrDeleted}, kModule, "NewLetter",
        [&](const CachedError& e) {
          e.Log();
          IgnoreErrors([&] {
            win::MsgBox(GetResString(kJournalInDeletedItemsText, journal->Name(), contact->Parent()->Name()),
                        win::vbOKOnly | win::vbExclamation, GetResString(kProductName));
          });
          return true;
        },
        [&] {
          // The check runs before Word starts, so a refused letter leaves nothing running.
          com::Required(addin->Utils())->RefuseDeletedFolder(*com::Required(addin->RDOSession()), journal);
          return false;
        });
    if (refused) return;

    // Each click creates its own Word instance; quitWord quits only that one, and a Word the user
    // already had open is untouched.
    auto word = com::CreateObjectAs<word::Application>("Word.Application");
    // The word processor started for this letter alone: left running, it
    // would hold a half-made letter, unseen, until the user logs off.
    auto quitWord = [&] { IgnoreErrors([&] { word->Quit(); }); };
    // On failure quitWord runs and the error passes on; on success Word is left open for the user.
    PassesOnAfter(quitWord, [&] {
      auto doc = word->Documents()->Add(AppObject().Path() + "/" + WordLetterHandler::kTemplateName, true);
      // The subject combines the contact's FileAs with today's short date in the user's language.
      const std::string subject =
          GetResString(kLetterSubjectText, contact->FileAs(), win::Now().ShortDate(win::UserLanguage()));

      auto letter = doc->GetLetterContent();
      letter->SetRecipientName(contact->FullName());
      letter->SetRecipientAddress(contact->BusinessAddress());
      letter->SetSalutationType(word::wdSalutationBusiness);
      // A failure to create the current-user object here also quits the Word instance started
      // above.
      letter->SetSenderName(
          PLHGlobal::CreateRedemptionObjectAs<mapi::TVLCurrentUser>(PLHGlobal::TVLCurrentUser)->Name());

      // These three variables carry the journal, the contact and the subject for
      // WordLetterHandler.
      doc->Variables()->Add(WordLetterHandler::kLogTo, journal->EntryID());
      doc->Variables()->Add(WordLetterHandler::kLinkTo, contact->EntryID());
      doc->Variables()->Add(WordLetterHandler::kSubject, subject);

      // Word is made visible before the wizard opens, so the user sees the wizard.
      word->SetVisible(true);
      doc->RunLetterWizard(letter, true);
    });
  });
}
