// The store's faults a script arms with its fail step (Script.h): the
// operations and the errors the step names, and what one step arms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/mapi/FaultInjector.h"
#include "host/mapi/Tags.h"

namespace sandbox::StoreFault {

// An operation of the store as a script names it.
struct Kind {
  const char* Name;
  mapi::Op Op;
};
inline constexpr Kind kKinds[] = {
    {"save", mapi::Op::Save},         {"delete", mapi::Op::Delete},
    {"move", mapi::Op::Move},         {"copy", mapi::Op::Copy},
    {"create", mapi::Op::Create},     {"send", mapi::Op::Send},
    {"getprop", mapi::Op::GetProp},   {"setprop", mapi::Op::SetProp},
    {"namedid", mapi::Op::NamedId},   {"openfolder", mapi::Op::OpenFolder},
    {"openitem", mapi::Op::OpenItem}, {"find", mapi::Op::Find},
    {"getrows", mapi::Op::GetRows},   {"adduserproperty", mapi::Op::AddUserProperty},
    {"addlink", mapi::Op::AddLink},   {"removelink", mapi::Op::RemoveLink},
};

// An error of the store as a script names it, with its number and the text
// the store gives with it.
struct Error {
  const char* Name;
  std::int32_t Number;
  const char* Description;
};
inline constexpr Error kErrors[] = {
    {"notfound", mapi::errNotFound, "The operation failed.  An object could not be found."},
    {"moved", mapi::errMovedOrDeleted, "The item has been moved or deleted."},
    {"network", mapi::errNetworkError, "Network problems are preventing connection to the store."},
    {"noaccess", mapi::errNoAccess, "You do not have permission to perform this operation."},
    {"fail", mapi::errFail, "The operation failed."},
};
inline constexpr const Error& kDefaultError = kErrors[2];  // network

// The entry of the table with the name (case counts, as for every word of
// a step); none when there is none.
template <class Entry, std::size_t N>
const Entry* Named(const Entry (&table)[N], std::string_view name) {
  for (const auto& e : table)
    if (name == e.Name) return &e;
  return nullptr;
}

// The names of a table, as a message lists them: "a, b or c".
template <class Entry, std::size_t N>
std::string Names(const Entry (&table)[N]) {
  std::string names;
  for (std::size_t i = 0; i < N; ++i)
    names += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(table[i].Name);
  return names;
}

// What one fail step arms: the next Times operations of the kind fail with
// the error, once the first After of them have passed; only those on the
// folder at the path Folder when it is given (a path as the other steps
// write one).
struct Fault {
  const Kind* Of = &kKinds[0];
  std::string Folder;
  const Error* With = &kDefaultError;
  std::int32_t Times = 1;
  std::int32_t After = 0;
};

}  // namespace sandbox::StoreFault
