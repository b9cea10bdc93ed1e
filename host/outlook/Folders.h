// A collection of folders: the subfolders of a folder, or the stores' top
// folders. It reads the live folder tree at each call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/com/OneBasedList.h"

namespace mapi {
class Folder;
}

namespace ol {

class Application;
class MAPIFolder;

class Folders : public com::OneBasedList<MAPIFolder> {
 public:
  using Source = std::function<std::vector<std::shared_ptr<mapi::Folder>>()>;
  Folders(std::weak_ptr<Application> app, Source source)
      : m_App(std::move(app)), m_Source(std::move(source)) {}
  std::string TypeName() const override { return "Folders"; }

  // By number, or by name (error errNotFound when none has it).
  using OneBasedList::Item;
  std::shared_ptr<MAPIFolder> Item(const std::string& name) const;
  std::shared_ptr<MAPIFolder> GetFirst();
  // The folder after the one last returned by GetFirst or GetNext; none at the end.
  std::shared_ptr<MAPIFolder> GetNext();

 private:
  std::size_t Size() const override;
  std::shared_ptr<MAPIFolder> At(std::size_t position) const override;
  std::shared_ptr<MAPIFolder> WrapFolder(const std::shared_ptr<mapi::Folder>& f) const;
  std::weak_ptr<Application> m_App;
  Source m_Source;
  std::size_t m_Cursor = 0;
};

}  // namespace ol
