/*
 * Returns the one process-wide row log, a function-local static created on first use.
 */
#include "host/forms/ListedRows.h"

namespace forms {

ListedRows& ListedRows::Instance() {
  static ListedRows rows;
  return rows;
}

}  // namespace forms
