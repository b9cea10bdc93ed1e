// The client's add-in list and its loader. At start-up the client reads the
// add-in load keys "SOFTWARE\Microsoft\Office\Outlook\Addins\<ProgID>" of
// the current user and of the machine (the user's first; a ProgID in both
// counts once); each key whose "LoadBehavior" is 3 names an add-in to
// connect at start-up, its "Description" (or else "FriendlyName") the text
// the list shows.
//
// A load key names an add-in by its ProgID only. The library that serves a
// ProgID comes from the client's own catalogue, compiled into it: a file
// name in the folder of the installed deliverables. Nothing read from the
// registry, which the user can write, ever chooses a file to load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/com/OneBasedList.h"

namespace ol {

class Application;
class COMAddIn;

struct AddinCatalogue {
  // The folder that holds the libraries.
  std::string Folder;
  // ProgID and library file name (a plain name, no folder).
  std::vector<std::pair<std::string, std::string>> Libraries;

  // The path of the library for the ProgID; empty when the client knows none.
  std::string LibraryFor(std::string_view progId) const;
};

// Loads the library at the path until it is unloaded, as the platform keeps
// an add-in's library while anything of it may still run (loading it again
// does nothing more); its classes enter the class table as it loads. False,
// with the loader's reason, when it cannot be loaded.
bool LoadAddinLibrary(const std::string& path, std::string& failure);
// Lets a library that LoadAddinLibrary loaded go, as the end of its process
// does: the classes it entered as it loaded leave the class table (what they
// replaced comes back), and its module state ends with it, so that the next
// LoadAddinLibrary loads it afresh. Nothing of it may be in use any more.
// False, with the reason, when it was not loaded or stays loaded.
bool UnloadAddinLibrary(const std::string& path, std::string& failure);

class COMAddIns : public com::OneBasedList<COMAddIn> {
 public:
  explicit COMAddIns(std::weak_ptr<Application> app) : m_App(std::move(app)) {}
  std::string TypeName() const override { return "COMAddIns"; }

  using OneBasedList::Item;
  // By ProgID, without regard to case; error 9 for none.
  std::shared_ptr<COMAddIn> Item(std::string_view progId) const;

  // Fills the list from the load keys (see above); add-ins already listed stay.
  void ReadLoadKeys(const AddinCatalogue& catalogue);

  // The client's calls to its add-ins, in list order. ConnectAll connects
  // every add-in listed and then, as after every change of the connected
  // set, AddInsUpdate tells each connected one; the others go to the
  // connected add-ins only.
  void ConnectAll(std::int32_t connectMode);
  void AddInsUpdate();
  void StartupComplete();
  void BeginShutdown();
  void DisconnectAll(std::int32_t removeMode);

  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  std::size_t Size() const override { return m_Items.size(); }
  std::shared_ptr<COMAddIn> At(std::size_t position) const override { return m_Items[position]; }

  std::weak_ptr<Application> m_App;
  std::vector<std::shared_ptr<COMAddIn>> m_Items;
};

}  // namespace ol
