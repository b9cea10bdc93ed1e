// Folders as a script names them: folder names joined by "/", from the top
// of the default store ("Inbox/Customers") or from the top of the store
// whose name comes first ("Public Folders/All Public Folders/Support").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mapi {
class Folder;
class Session;
}  // namespace mapi

namespace sandbox::FolderPath {

// The folder and every folder below it, depth first.
std::vector<std::shared_ptr<mapi::Folder>> Under(const std::shared_ptr<mapi::Folder>& top);

// The names of a path; a std::runtime_error when one of them is empty.
std::vector<std::string> Names(std::string_view path);

// The folder at the path, none when there is none (case does not count);
// raises as Names does.
std::shared_ptr<mapi::Folder> Find(const mapi::Session& session, std::string_view path);

// Why there is no folder at the path: and where the name that ends it names
// a folder of another store (the public folders), its whole path, which a
// script names from the top of that store.
std::string NotFound(const mapi::Session& session, std::string_view path);

// Whether the path leads into a store's Deleted Items, where a folder may
// come as the session plays: one that the user deletes goes there.
bool InDeletedItems(const mapi::Session& session, std::string_view path);

}  // namespace sandbox::FolderPath
