// Texts from the deliverable's string tables by id, with "|1".."|k"
// arguments put in, "|n" as a line break and "|s" as a blank; icons and the
// hand cursor by id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Variant.h"
#include "host/win/Picture.h"

namespace modResourceAccess {

// The text with that id in the table of the user's language. An id the tables
// do not hold raises the resource-not-found error (326).
std::string GetResStringV(std::int32_t ID, const std::vector<com::Variant>& Args);

template <class... A>
std::string GetResString(std::int32_t ID, const A&... args) {
  return GetResStringV(ID, std::vector<com::Variant>{com::Variant(args)...});
}

// What GetResString does to a table text: each argument in order replaces
// every "|" followed by its number (so with ten or more arguments "|1" also
// takes the start of "|10", and markers that an argument's text brings in are
// replaced by the later steps), then "|n" becomes CRLF and "|s" a blank.
std::string ExpandMarkers(std::string Text, const std::vector<com::Variant>& Args);

// A new picture of the icon with that id; error 326 for an id without one.
std::shared_ptr<win::Picture> LoadResIcon(std::int32_t ID);
// A new picture of the cursor with that id, with its hot spot; error 326 for
// an id without one.
std::shared_ptr<win::Picture> LoadResCursor(std::int32_t ID);

}  // namespace modResourceAccess
