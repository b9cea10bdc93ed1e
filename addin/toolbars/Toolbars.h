// The add-in's command bar "PLH" and its six buttons, which act on the
// contact the window shows: log a phone call or a note, write an e-mail,
// link a file, make an appointment, write a letter. It builds no command
// bars itself: it declares the bar and buttons to the command-bar manager,
// which keeps them in every explorer (and, by setting, inspector) window,
// and it answers the manager's events: it labels each new button, shows the
// bar only where the window shows a tracked contact folder or an item of
// one, and carries out a click.
//
// The bar and buttons are made once, when the user switches them on, and
// stay in the client's own command-bar store from one start to the next; a
// manager finds them again by bar name and tag. Switching them off deletes
// them.
#pragma once

#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/com/Object.h"

class IToolbarsHost;
class RegSettings;
namespace office {
class CommandBar;
class CommandBarButton;
class CommandBarControl;
}  // namespace office
namespace ol {
class ContactItem;
class JournalItem;
}  // namespace ol

class Toolbars : public com::Object {
 public:
  // The command-bar manager's class, created late-bound as its clients do.
  static constexpr char kDeckWardenProgID[] = "Quillstand.DeckWarden";

  Toolbars();
  ~Toolbars() override;
  Toolbars(const Toolbars&) = delete;
  Toolbars& operator=(const Toolbars&) = delete;

  std::string TypeName() const override { return "Toolbars"; }

  // Holds the application object and the ProgID, creates a manager,
  // initialises it (bars and buttons permanent) and declares the bar and
  // buttons. Installs them only when they are switched on but missing from
  // the windows. On an error the object kills itself and the error reaches
  // the caller.
  void Initialize(std::shared_ptr<IToolbarsHost> ParleyholdApp, const std::string& theProgID);
  // Kills and drops the manager, drops the application object. Never raises.
  void Kill();

  // The application object's events. Kill does nothing here: the
  // application object calls Kill itself. A change of ShowPLH2Buttons
  // installs a fresh bar, or removes it; while it is on, a change of
  // ShowPLH2ButtonsOnInspectors removes and installs them again; errors are
  // logged.
  void Addin_Kill() {}
  void Addin_RegSettingsChanged(const std::shared_ptr<::RegSettings>& OldSettings);

  // The manager's events. BarCreated and ControlCreated log their errors;
  // UpdateBar hides the bar on any error; UpdateControl ignores errors;
  // ButtonClicked logs and shows its errors, deleting a journal entry it had
  // begun.
  void DeckWarden_BarCreated(const std::shared_ptr<office::CommandBar>& bar);
  void DeckWarden_ControlCreated(const std::shared_ptr<office::CommandBarControl>& Ctrl);
  void DeckWarden_UpdateBar(const std::shared_ptr<office::CommandBar>& bar);
  void DeckWarden_UpdateControl(const std::shared_ptr<office::CommandBarControl>& Ctrl);
  void DeckWarden_ButtonClicked(const std::shared_ptr<office::CommandBarButton>& Ctrl, bool* CancelDefault);

 private:
  class ManagerSink;

  // A new manager, initialised and with the bar and buttons declared, held
  // in place of the one before, which is killed first. Raises.
  void StartManager();
  void KillManager();
  // Declares the bar for both kinds of window and the buttons for
  // explorers, and for inspectors when the settings ask and the client is
  // not the 2000 release. Raises.
  void Specify();
  // Whether every open window carries the bar and the buttons declared for
  // its kind; with no window open, nothing shows that they are there.
  bool Installed() const;
  // The contact an explorer's selection starts with, or an inspector shows;
  // none otherwise, and when anything fails.
  static std::shared_ptr<ol::ContactItem> ContactOfWindow(const com::ObjectPtr& window);
  // Links the explorer's selected contacts (asking first when there are 30
  // or more), or the inspector's contact, to the entry. An error ends the
  // linking; what was linked stays.
  static void LinkSelection(ol::JournalItem& entry, const com::ObjectPtr& window,
                            const std::shared_ptr<ol::ContactItem>& contact);
  // Opens a letter to the contact in the word processor, from the letter
  // template, naming the folderset's journal folder, the contact and the
  // subject in its variables. Raises; the word processor it started is
  // quit first, with the letter it had begun.
  void NewLetter(const std::shared_ptr<ol::ContactItem>& contact);

  std::shared_ptr<IToolbarsHost> m_Addin;
  com::Subscription m_AddinKill;
  com::Subscription m_AddinRegSettingsChanged;
  com::ObjectPtr m_DeckWarden;
  com::Subscription m_DeckWardenEvents;
  std::string m_ProgID;
  // The last declarations put the buttons on inspectors too.
  bool m_ButtonsOnInspectors = false;
};
