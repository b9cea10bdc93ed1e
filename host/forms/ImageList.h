// An image list: pictures of one size, 1-based, each with an optional key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win {
class Picture;
}

namespace forms {

class ImageList {
 public:
  std::int32_t ImageWidth() const { return m_Width; }
  std::int32_t ImageHeight() const { return m_Height; }
  // Only while the list is empty, as the control allows (error 35611 otherwise).
  void SetImageSize(std::int32_t Width, std::int32_t Height);

  std::int32_t Count() const { return static_cast<std::int32_t>(m_Images.size()); }
  // Adds at the end and returns the new 1-based index. A key already in the
  // list raises 35602; no picture raises 380.
  std::int32_t Add(std::string_view Key, std::shared_ptr<win::Picture> Picture);
  // The index of the image with that key; 35601 "Element not found" when none.
  std::int32_t Index(std::string_view Key) const;
  // The picture at a 1-based index; 35600 "Index out of bounds" outside the list.
  const std::shared_ptr<win::Picture>& Picture(std::int32_t Index) const;
  void Clear() { m_Images.clear(); }

 private:
  struct Image {
    std::string key;
    std::shared_ptr<win::Picture> picture;
  };
  std::int32_t m_Width = 16;
  std::int32_t m_Height = 16;
  std::vector<Image> m_Images;
};

}  // namespace forms
