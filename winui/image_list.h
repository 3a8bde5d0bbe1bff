// The image list: equal-sized images, each copied into a bitmap pixel for pixel.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "winui/control.h"

namespace winui {

class TImageList : public TComponent {
public:
    int Width = 16;
    int Height = 16;
    using Image = std::vector<std::uint32_t>;  // Width * Height colours, row-major from the top
    void Add(Image image) { images_.push_back(std::move(image)); }
    int Count() const { return static_cast<int>(images_.size()); }
    // Sizes `bitmap` to the image size and copies image `index` into it; false, with the
    // bitmap untouched, for an index that names no image.
    bool GetBitmap(int index, TBitmap* bitmap) const {
        if (index < 0 || index >= Count() || !bitmap) return false;
        bitmap->SetSize(Width, Height);
        if (bitmap->Empty()) return false;
        const Image& image = images_[static_cast<std::size_t>(index)];
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) bitmap->SetPixel(x, y, image[static_cast<std::size_t>(y * Width + x)]);
        }
        return true;
    }

private:
    std::vector<Image> images_;
};

}  // namespace winui
