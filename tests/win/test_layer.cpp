#include <gtest/gtest.h>

#include "winui/controls.h"

TEST(ImageList, GetBitmapRefusesIndexesOutsideTheList) {
    winui::TImageList list;
    list.Add(winui::TImageList::Image(256, 0x123456));
    winui::TBitmap bmp;
    EXPECT_FALSE(list.GetBitmap(1, &bmp));
    EXPECT_TRUE(bmp.Empty());
    EXPECT_TRUE(list.GetBitmap(0, &bmp));
    EXPECT_EQ(bmp.Pixel(3, 4), 0x123456u);
}
