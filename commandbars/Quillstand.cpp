// The command-bar manager library as a client loads it: when the library is
// loaded, its creatable classes enter the class table.
#include "commandbars/QuillstandClasses.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
  QuillstandClasses::Register();
}

}  // namespace
