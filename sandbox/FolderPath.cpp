#include "sandbox/FolderPath.h"

#include <stdexcept>
#include <utility>

#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"

namespace sandbox::FolderPath {

namespace {

// The last folder a walk of a path reached, and whether it is the one at its end.
using Reached = std::pair<std::shared_ptr<mapi::Folder>, bool>;

// Follows the names from names[from] on below `top`, as far as they lead.
Reached Walk(std::shared_ptr<mapi::Folder> top, const std::vector<std::string>& names, std::size_t from) {
  for (std::size_t i = from; i < names.size(); ++i) {
    std::shared_ptr<mapi::Folder> next;
    for (const auto& f : top->Folders())
      if (com::IEquals(f->Name(), names[i])) next = f;
    if (!next) return {top, false};
    top = next;
  }
  return {top, true};
}

// Each way the path may go: from the top of the default store, or from the
// top of the store its first name names; the furthest each reaches.
std::vector<Reached> Walks(const mapi::Session& session, const std::vector<std::string>& names) {
  std::vector<Reached> walks;
  if (auto store = session.DefaultStore()) walks.push_back(Walk(store->RootFolder(), names, 0));
  for (const auto& store : session.Stores())
    if (com::IEquals(store->Name(), names[0]) || com::IEquals(store->RootFolder()->Name(), names[0]))
      walks.push_back(Walk(store->RootFolder(), names, 1));
  return walks;
}

// The folder's path as a script names it, from the top of its store.
std::string PathOf(std::shared_ptr<mapi::Folder> folder, const mapi::Store& store) {
  std::string path;
  for (auto f = std::move(folder); f && f != store.RootFolder(); f = f->Parent())
    path = "/" + f->Name() + path;
  return store.Name() + path;
}

void Collect(const std::shared_ptr<mapi::Folder>& folder, std::vector<std::shared_ptr<mapi::Folder>>& out) {
  out.push_back(folder);
  for (const auto& f : folder->Folders()) Collect(f, out);
}

}  // namespace

std::vector<std::shared_ptr<mapi::Folder>> Under(const std::shared_ptr<mapi::Folder>& top) {
  std::vector<std::shared_ptr<mapi::Folder>> folders;
  Collect(top, folders);
  return folders;
}

std::vector<std::string> Names(std::string_view path) {
  std::vector<std::string> names;
  std::size_t from = 0;
  for (;;) {
    const auto slash = path.find('/', from);
    names.emplace_back(path.substr(from, slash == std::string_view::npos ? slash : slash - from));
    if (names.back().empty()) throw std::runtime_error("\"" + std::string(path) + "\" is not a folder path");
    if (slash == std::string_view::npos) return names;
    from = slash + 1;
  }
}

std::shared_ptr<mapi::Folder> Find(const mapi::Session& session, std::string_view path) {
  for (const auto& [folder, whole] : Walks(session, Names(path)))
    if (whole) return folder;
  return nullptr;
}

std::string NotFound(const mapi::Session& session, std::string_view path) {
  std::string why = "there is no folder \"" + std::string(path) + "\"";
  const auto names = Names(path);
  std::string others;
  for (const auto& store : session.Stores()) {
    if (store == session.DefaultStore()) continue;
    for (const auto& f : Under(store->RootFolder()))
      if (f != store->RootFolder() && com::IEquals(f->Name(), names.back()))
        others += (others.empty() ? "" : " or ") + ("\"" + PathOf(f, *store) + "\"");
  }
  if (!others.empty()) why += "; a folder of another store is named from the top of its store: " + others;
  return why;
}

bool InDeletedItems(const mapi::Session& session, std::string_view path) {
  for (const auto& [reached, whole] : Walks(session, Names(path))) {
    const auto store = reached->GetStore();
    const auto deleted = store ? store->DefaultFolder(mapi::olFolderDeletedItems) : nullptr;
    for (auto f = reached; deleted && f; f = f->Parent())
      if (f == deleted) return true;
  }
  return false;
}

}  // namespace sandbox::FolderPath
