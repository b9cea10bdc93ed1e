/*
 * Looks up resources by id: texts, icons and cursors, each raising the resource-not-found error
 * for an id with no entry. GetResStringV takes the table of the user's language, then
 * ExpandMarkers puts in the arguments and the line breaks and blanks.
 */
#include "support/modResourceAccess.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/win/Locale.h"
#include "resources/Resources.h"
#include "resources/StringTable.h"

namespace modResourceAccess {

std::string GetResStringV(std::int32_t ID, const std::vector<com::Variant>& Args) {
  const std::int32_t language = win::UserLanguage();
  // Only the user's language table is searched; an id missing there is not looked up in another
  // language.
  const std::string* text = resources::StringTable::ForLanguage(language).Find(ID);
  // Which text and which language: a table that lacks one text is otherwise
  // found only by trying them all.
  if (!text)
    com::Raise(com::errResourceNotFound, {},
               com::StandardDescription(com::errResourceNotFound) + " (text " + std::to_string(ID) +
                   ", language " + std::to_string(language) + ")");
  return ExpandMarkers(*text, Args);
}

std::string ExpandMarkers(std::string Text, const std::vector<com::Variant>& Args) {
  for (std::size_t i = 0; i < Args.size(); ++i) {
    // For example, Args {"a"} turns "Item |1|n" into "Item a|n", which the next step ends with
    // CRLF.
    Text = com::ReplaceAll(std::move(Text), "|" + std::to_string(i + 1), Args[i].AsString());
  }
  Text = com::ReplaceAll(std::move(Text), "|n", "\r\n");
  return com::ReplaceAll(std::move(Text), "|s", " ");
}

std::shared_ptr<win::Picture> LoadResIcon(std::int32_t ID) {
  auto png = resources::IconImage(ID);
  if (!png) com::Raise(com::errResourceNotFound);
  return win::Picture::FromPng(*png);
}

std::shared_ptr<win::Picture> LoadResCursor(std::int32_t ID) {
  auto cursor = resources::Cursor(ID);
  if (!cursor) com::Raise(com::errResourceNotFound);
  auto picture = win::Picture::FromPng(cursor->Png);
  // The hot spot is kept in the cursor resource beside its PNG, so it is set on the picture after
  // loading.
  picture->SetHotSpot(cursor->HotSpotX, cursor->HotSpotY);
  return picture;
}

}  // namespace modResourceAccess
