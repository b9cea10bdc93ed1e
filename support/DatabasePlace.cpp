/*
 * Walks an error database's path once through win::WalkPath, judging each link against the
 * effective user: a link whose owner is not the folder's owner raises 3051, and the first followed
 * foreign link is kept so RefuseNew can forbid a new file through it.
 */
#include "support/DatabasePlace.h"

#include <unistd.h>

#include "host/com/Error.h"
#include "host/dao/DBEngine.h"
#include "host/dao/DaoEnums.h"

namespace {
const char kSource[] = "DatabasePlace";
}  // namespace

DatabasePlace DatabasePlace::Walk(const std::string& given) {
  const std::string path = dao::NormalisePath(given);
  if (path.empty() || path.front() != '/') return {{path, false}, std::nullopt};
  DatabasePlace found;
  const uid_t user = geteuid();
  found.end = win::WalkPath(path, [&](const win::LinkOnTheWay& link) {
    // The user's own links pass unrecorded; of the others that are followed, only the first
    // reaches notOwn, which the message of RefuseNew names.
    if (link.owner == user) return;
    if (link.owner != link.folderOwner)
      com::Raise(dao::daoErrCannotOpen, kSource,
                 "Cannot open the file '" + link.path + "': it is a link of another user (" +
                     std::to_string(link.owner) + ") in a folder that is not theirs, and is not followed.");
    if (!found.notOwn) found.notOwn = link;
  });
  return found;
}

void DatabasePlace::RefuseNew() const {
  if (notOwn)
    com::Raise(dao::daoErrCannotOpen, kSource,
               "The error database " + end.place + " is not made: the link '" + notOwn->path +
                   "' on its way is another user's (" + std::to_string(notOwn->owner) +
                   "), and a new database is made only through this user's own links.");
}
