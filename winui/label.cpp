// The label: sizing to its text and painting it.
#include "winui/label.h"

namespace winui {

void TLabel::SetCaption(const std::wstring& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged() {
    font_ = CreateFontFor(Font);
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds() {
    if (!AutoSize) return;
    if (!font_) font_ = CreateFontFor(Font);
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    SelectGuard sel(dc.get(), font_.get());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.get(), caption_.c_str(), static_cast<int>(caption_.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // A right-aligned label grows to the left, so its right edge stays where it was designed.
    const int left = Alignment == taRightJustify ? bounds_.right - r.right : bounds_.left;
    TControl::SetBounds(left, bounds_.top, r.right, r.bottom);
}

void TLabel::Paint(HDC dc) {
    if (!font_) font_ = CreateFontFor(Font);
    SelectGuard sel(dc, font_.get());
    RECT r = bounds_;
    if (!Transparent) FillColor(dc, r, Color);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font.Color));
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    if (Alignment == taCenter) format |= DT_CENTER;
    else if (Alignment == taRightJustify) format |= DT_RIGHT;
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r, format);
}

}  // namespace winui
