// Where the path of an error database leads, walked once as the system
// walks a path through folders that others may write to: each link is
// judged as it is followed, and whether a new file may be made at the end
// is told by whose links led there. The error-log server walks a record's
// path so, and the move of the database walks both of its paths so.
#pragma once

#include <optional>
#include <string>

#include "host/win/Files.h"

struct DatabasePlace {
  // Walks path (a "\" read as "/"). A link is followed only where the
  // system would follow it in a folder that others may write to: when it is
  // this user's own, or that of the folder's owner. Another user's link
  // there could have the database made, or written, wherever this user may
  // write (in a folder shared by a team, say): it raises 3051, naming the
  // link. A path that is not whole names no file: its place is the path as
  // it is, missing.
  static DatabasePlace Walk(const std::string& path);

  // Raises (3051) unless a new file may be made at the place: only through
  // links that are all the user's own. Whoever else owns a link, the
  // folder's owner included, may lead this user's records into a database
  // that exists, never decide where a new file of this user's goes.
  void RefuseNew() const;

  win::WalkEnd end;
  // The first link on the way that is not the user's own.
  std::optional<win::LinkOnTheWay> notOwn;
};
