// Everything a mailbox file keeps of a session, walked through the store's
// own accessors (not through the writer), so that two sessions can be
// compared as text.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"

// Each variant alternative is printed with a type tag, so values of different types with the same
// payload stay distinguishable as text. For example, long 1 prints differently from true.
inline std::string ValueText(const mapi::PropValue& v) {
  struct {
    std::string operator()(std::monostate) const { return "empty"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return "long " + std::to_string(i); }
    std::string operator()(double d) const { return "double " + Exact(d); }
    std::string operator()(const std::string& s) const { return "text '" + s + "'"; }
    std::string operator()(com::Date d) const { return "date " + Exact(d.value); }
    std::string operator()(const mapi::Binary& b) const { return "binary " + mapi::ToHex(b.bytes); }
    std::string operator()(const mapi::StringList& l) const {
      std::string out = "list";
      for (const auto& s : l) out += " '" + s + "'";
      return out;
    }
    std::string operator()(mapi::PropError e) const { return "error " + std::to_string(e.code); }
    // %.17g prints enough significant digits to round-trip any double, so two values differing
    // only in their last bits produce different text. For example, 0.1 prints as
    // 0.10000000000000001.
    static std::string Exact(double d) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", d);
      return buf;
    }
  } visit;
  return std::visit(visit, v.value());
}

inline std::string VariantText(const com::Variant& v) {
  // An empty variant returns early; any other value goes through PropValue::FromVariant so that
  // user property values print in the same form as ordinary properties.
  if (v.IsEmpty()) return "empty";
  return ValueText(mapi::PropValue::FromVariant(v));
}

// Writes a header line followed by P, R, A, L and U lines, each prefixed by indent. Lines appear
// in the accessors' iteration order, so a text comparison of two sessions also compares that
// order.
inline std::string DescribeMessage(const mapi::Message& m, const std::string& indent) {
  std::string out = indent + "M id=" + m.EntryID() + " saved=" + (m.IsSaved() ? "1" : "0") +
                    " resolvable=" + (m.SenderResolvable() ? "1" : "0") + "\n";
  auto store = m.GetStore();
  for (const auto& [id, entry] : m.Props()) {
    std::string key = std::to_string(id);
    // An id the store maps to a named property gets its guid/name key appended; an unmapped id
    // prints as the bare number.
    if (const auto* named = store->NamedById(id)) key += "(" + named->Guid + "/" + named->Name.Key() + ")";
    out +=
        indent + " P " + key + " type " + std::to_string(entry.first) + " " + ValueText(entry.second) + "\n";
  }
  for (const auto& r : m.Recipients())
    out += indent + " R '" + r.Name + "' '" + r.Address + "' '" + r.AddressType + "' '" + r.SmtpAddress +
           "' " + std::to_string(r.Type) + "\n";
  for (const auto& a : m.Attachments()) {
    out += indent + " A '" + a.DisplayName + "' '" + a.FileName + "' " + std::to_string(a.Type) + " " +
           std::to_string(a.Position) + " " + mapi::ToHex(a.Data) + "\n";
    // An embedded message is written directly after its A line, recursing two spaces deeper, so
    // its nesting is visible in the text.
    if (a.Embedded) out += DescribeMessage(*a.Embedded, indent + "  ");
  }
  for (const auto& l : m.Links()) out += indent + " L '" + l.Name + "' " + l.EntryID + " " + l.StoreID + "\n";
  for (const auto& u : m.UserProps())
    out += indent + " U '" + u.Name + "' " + std::to_string(u.Type) + " " + VariantText(u.Value) + "\n";
  return out;
}

inline std::string DescribeSession(const mapi::Session& s) {
  const auto& u = s.CurrentUser();
  std::string out = "user '" + u.Name + "' '" + u.SmtpAddress + "' '" + u.X500Address + "'\n";
  // The lambda is held in a std::function so it can call itself for subfolders. A folder at depth
  // d is indented d spaces, and its messages d+1.
  std::function<void(const mapi::Folder&, int)> folder = [&](const mapi::Folder& f, int depth) {
    std::string indent(static_cast<std::size_t>(depth), ' ');
    out += indent + "F '" + f.Name() + "' " + f.EntryID() + " type " + std::to_string(f.DefaultItemType()) +
           "\n";
    for (const auto& field : f.UserFields())
      out += indent + " field '" + field.Name + "' " + std::to_string(field.Type) + "\n";
    for (const auto& m : f.Messages()) out += DescribeMessage(*m, indent + " ");
    for (const auto& sub : f.Folders()) folder(*sub, depth + 1);
  };
  for (const auto& st : s.Stores()) {
    // A store is marked default by comparing its pointer with DefaultStore().
    out += "S '" + st->Name() + "' " + st->StoreID() + (st == s.DefaultStore() ? " default" : "") + "\n";
    for (const auto& e : st->NamedProps())
      out += " N " + std::to_string(e.Id) + " " + e.Guid + "/" + e.Name.Key() + "\n";
    for (const auto& [n, f] : st->DefaultFolders())
      out += " D " + std::to_string(n) + " " + (f.lock() ? f.lock()->EntryID() : "gone") + "\n";
    // The root starts at depth 1, so every folder line is indented under its store's S line.
    folder(*st->RootFolder(), 1);
  }
  return out;
}
