// A collection of folders: the subfolders of a folder, or the stores' top
// folders. It reads the live folder tree at each call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Object.h"

namespace mapi {
class Folder;
}

namespace ol {

class Application;
class MAPIFolder;

class Folders : public com::Object {
 public:
  using Source = std::function<std::vector<std::shared_ptr<mapi::Folder>>()>;
  Folders(std::weak_ptr<Application> app, Source source)
      : m_App(std::move(app)), m_Source(std::move(source)) {}
  std::string TypeName() const override { return "Folders"; }

  std::int32_t Count() const;
  // 1-based (error 9 outside 1..Count), or by name (error errNotFound when none has it).
  std::shared_ptr<MAPIFolder> Item(std::int32_t index) const;
  std::shared_ptr<MAPIFolder> Item(const std::string& name) const;
  std::shared_ptr<MAPIFolder> GetFirst();
  // The folder after the one last returned by GetFirst or GetNext; none at the end.
  std::shared_ptr<MAPIFolder> GetNext();

 private:
  std::shared_ptr<MAPIFolder> WrapFolder(const std::shared_ptr<mapi::Folder>& f) const;
  std::weak_ptr<Application> m_App;
  Source m_Source;
  std::size_t m_Cursor = 0;
};

}  // namespace ol
