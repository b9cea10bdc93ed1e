/*
 * Reads a PNG file whole into memory and hands the bytes to the platform's picture decoder. A
 * missing file yields an empty byte vector. DistinctColours counts the distinct pixel values
 * across every row and column.
 */
#include "testsupport/Pictures.h"

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "host/win/Picture.h"

namespace testsupport {

std::shared_ptr<win::Picture> ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  return win::Picture::FromPng(bytes);
}

std::size_t DistinctColours(const win::Picture& p) {
  std::set<std::uint32_t> seen;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) seen.insert(p.PixelAt(x, y));
  return seen.size();
}

}  // namespace testsupport
