/*
 * Keeps pictures in the order they were added, each with an optional key that is matched ignoring
 * case; bad input raises COM-style errors.
 */
#include "host/forms/ImageList.h"

#include "host/com/Error.h"
#include "host/com/Text.h"

namespace forms {

void ImageList::SetImageSize(std::int32_t Width, std::int32_t Height) {
  if (!m_Images.empty()) com::Raise(35611, "", "ImageList must be empty to change the image size");
  if (Width <= 0 || Height <= 0) com::Raise(380, "", "Invalid property value");
  m_Width = Width;
  m_Height = Height;
}

std::int32_t ImageList::Add(std::string_view Key, std::shared_ptr<win::Picture> Picture) {
  if (!Picture) com::Raise(380, "", "Invalid property value");
  // Empty keys skip the uniqueness check, so any number of images may have no key.
  if (!Key.empty()) {
    for (auto& i : m_Images)
      if (com::IEquals(i.key, Key)) com::Raise(35602, "", "Key is not unique in collection");
  }
  m_Images.push_back(Image{std::string(Key), std::move(Picture)});
  return Count();
}

std::int32_t ImageList::Index(std::string_view Key) const {
  for (std::size_t i = 0; i < m_Images.size(); ++i)
    if (!Key.empty() && com::IEquals(m_Images[i].key, Key)) return static_cast<std::int32_t>(i + 1);
  com::Raise(35601, "", "Element not found");
}

const std::shared_ptr<win::Picture>& ImageList::Picture(std::int32_t Index) const {
  if (Index < 1 || Index > Count()) com::Raise(35600, "", "Index out of bounds");
  // Converts the 1-based index to a vector position.
  return m_Images[static_cast<std::size_t>(Index - 1)].picture;
}

}  // namespace forms
