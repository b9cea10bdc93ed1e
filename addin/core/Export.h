// Public classes of the add-in library stay visible outside the shared
// library, which is otherwise built with hidden visibility.
#pragma once

#define PLH_EXPORT __attribute__((visibility("default")))
