// The pictures that tests write for a person to look at, read back and told
// apart from blank ones.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/win/Picture.h"

namespace testsupport {

// The PNG file at the path, decoded; error 481 when it is none (a missing
// file included).
std::shared_ptr<win::Picture> ReadPng(const std::string& path);
// How many colours a picture shows: a blank one shows one, and text drawn
// with smoothed edges many.
std::size_t DistinctColours(const win::Picture& p);

}  // namespace testsupport
