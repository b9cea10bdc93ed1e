/*
 * Enters both creatable classes in the class table under their ProgIDs and class ids. The manager
 * is made through its Create, and the hook through make_shared.
 */
#include "commandbars/QuillstandClasses.h"

#include <memory>

#include "commandbars/DeckWarden.h"
#include "commandbars/HookedControl.h"
#include "host/com/Object.h"

namespace QuillstandClasses {

void Register() {
  com::RegisterClass(
      DeckWarden::kProgID, [] { return DeckWarden::Create(); }, DeckWarden::kClassID);
  com::RegisterClass(
      HookedControl::kProgID, [] { return std::make_shared<HookedControl>(); }, HookedControl::kClassID);
}

}  // namespace QuillstandClasses
