// The base control and the windowless ones: colours, fonts, marking and painting, pictures, labels.
#include "winui/control.h"

#include <algorithm>
#include <optional>

#include "winui/wincontrol.h"

namespace winui {

COLORREF ColorToRGB(TColor color) {
    if (color & kSystemColor) return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0xFFFFFF;
}

void FillColor(HDC dc, const RECT& area, TColor color) {
    UniqueBrush brush(CreateSolidBrush(ColorToRGB(color)));
    FillRect(dc, &area, brush.get());
}

UniqueFont CreateFontFor(const TFont& font) {
    return UniqueFont(CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, font.Underline ? TRUE : FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, font.Name.c_str()));
}

TControl::~TControl() {
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    ScreenPainted(false);
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    ScreenPainted(false);
    Invalidate();
    bounds_ = {left, top, left + width, top + height};
    Invalidate();
}

void TControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    ScreenPainted(false);
    Invalidate();
}

void TControl::Invalidate() {
    if (parent_ && parent_->Handle()) InvalidateRect(parent_->Handle(), &bounds_, FALSE);
}

void TControl::Refresh() {
    // A hidden control's area shows what lies below it, which its own picture does not change.
    if (!parent_ || !parent_->Handle() || !visible_) return;
    if (!PaintsOpaque()) {
        ScreenPainted(false);
        Invalidate();
        UpdateWindow(parent_->Handle());
        return;
    }
    // An opaque control hides everything below it, so it and the controls above it go straight
    // into the window: nothing shows half drawn, and no window paint with an off-screen buffer
    // is needed. Measured under Wine, in-process (bench/tick_bench.cpp prints the figures): one
    // changed cell straight into the tick's window DC about 2 us; the same cell invalidated and
    // painted in a WM_PAINT about 200 us.
    const std::vector<TControl*>& siblings = parent_->Controls();
    std::vector<TControl*> covering{this};  // this and the visible controls above it
    RECT overlap{};
    for (auto it = std::find(siblings.begin(), siblings.end(), this) + 1; it < siblings.end(); ++it) {
        if ((*it)->Visible() && IntersectRect(&overlap, &(*it)->BoundsRect(), &bounds_)) covering.push_back(*it);
    }
    // Alone in its place and already on the screen: a paint would put the same pixels there.
    if (covering.size() == 1 && ScreenCurrent()) return;
    const HWND window = parent_->Handle();
    std::optional<WindowDc> own;
    HDC dc = TPaintBatch::DcFor(window);
    if (!dc) dc = own.emplace(window).get();
    // A control alone in its place paints exactly its own area and needs no clip.
    const bool clip = covering.size() > 1 || PaintsBeyondBounds();
    if (clip) IntersectClipRect(dc, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    for (TControl* c : covering) c->Paint(dc);
    if (clip) SelectClipRgn(dc, nullptr);
    // Painted alone, the screen shows the control's picture; with others over it, neither it nor
    // they show only their own.
    for (TControl* c : covering) c->ScreenPainted(covering.size() == 1);
}

TPaintBatch* TPaintBatch::current_ = nullptr;

namespace {

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(bi.bmiHeader), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};  // row 0 is the top
    return bi;
}

// One source DC for every image paint, kept for the process: making one per paint cost more
// than the copy itself.
HDC ImageSourceDc() {
    static const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    return dc.get();
}

}  // namespace

void TBitmap::SetSize(int width, int height) {
    if (handle_ && width == width_ && height == height_) return;
    const BITMAPINFO bi = TopDown32(width, height);
    void* bits = nullptr;
    UniqueBitmap made(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!made) return;
    ++changes_;
    handle_ = std::move(made);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
}

std::uint32_t& TBitmap::At(int x, int y) const {
    return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

std::uint32_t TBitmap::Pixel(int x, int y) const {
    GdiFlush();
    return kelvo::swapRedBlue(At(x, y));
}

void TBitmap::SetPixel(int x, int y, std::uint32_t color) { Put(At(x, y), color); }

void TBitmap::SetPixels(const std::vector<std::uint32_t>& colors) {
    const std::size_t n =
        std::min(colors.size(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (std::size_t i = 0; i < n; ++i) Put(bits_[i], colors[i]);
}

void TBitmap::Put(std::uint32_t& pixel, std::uint32_t color) {
    const std::uint32_t value = kelvo::swapRedBlue(color);
    if (pixel == value) return;
    pixel = value;
    ++changes_;
}

void TBitmap::Draw(HDC dc, int x, int y) const {
    if (!bits_) return;
    // Straight from the bitmap's memory: no source DC to select it into and out again.
    const BITMAPINFO bi = TopDown32(width_, height_);
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0, 0, 0,
                      static_cast<UINT>(height_), bits_, &bi, DIB_RGB_COLORS);
}

bool TBitmap::LoadFromResource(const wchar_t* name) {
    UniqueBitmap loaded(static_cast<HBITMAP>(
        LoadImageW(Instance(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!loaded) return false;
    BITMAP info{};
    GetObjectW(loaded.get(), sizeof(info), &info);
    SetSize(info.bmWidth, info.bmHeight);
    if (!handle_) return false;
    UniqueMemoryDc src(CreateCompatibleDC(nullptr));
    UniqueMemoryDc dst(CreateCompatibleDC(nullptr));
    SelectGuard s(src.get(), loaded.get());
    SelectGuard d(dst.get(), handle_.get());
    BitBlt(dst.get(), 0, 0, width_, height_, src.get(), 0, 0, SRCCOPY);
    ++changes_;
    return true;
}

bool TImage::PaintsBeyondBounds() {
    TBitmap* bmp = picture_.Bitmap();
    return !Stretch && (bmp->Width() > Width() || bmp->Height() > Height());
}

bool TImage::PaintsOpaque() {
    if (Transparent || !picture_.HasGraphic()) return false;
    TBitmap* bmp = picture_.Bitmap();
    return Stretch || (bmp->Width() >= Width() && bmp->Height() >= Height());
}

bool TImage::ScreenCurrent() const { return shown_ && picture_.HasGraphic() && *shown_ == picture_.Changes(); }

void TImage::ScreenPainted(bool alone) {
    if (alone && picture_.HasGraphic()) shown_ = picture_.Changes();
    else shown_.reset();
}

void TImage::Paint(HDC dc) {
    if (!picture_.HasGraphic()) return;
    TBitmap* bmp = picture_.Bitmap();
    if (!Transparent && !Stretch) {
        bmp->Draw(dc, Left(), Top());
        return;
    }
    const HDC src = ImageSourceDc();
    SelectGuard sel(src, bmp->Handle());
    const int w = Stretch ? Width() : bmp->Width();
    const int h = Stretch ? Height() : bmp->Height();
    if (Transparent) {
        const COLORREF key = bmp->Pixel(0, bmp->Height() - 1) & 0xFFFFFF;
        TransparentBlt(dc, Left(), Top(), w, h, src, 0, 0, bmp->Width(), bmp->Height(), key);
    } else {
        StretchBlt(dc, Left(), Top(), w, h, src, 0, 0, bmp->Width(), bmp->Height(), SRCCOPY);
    }
}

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

SIZE TLabel::TextExtent() {
    if (!font_) font_ = CreateFontFor(Font);
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    SelectGuard sel(dc.get(), font_.get());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.get(), caption_.c_str(), static_cast<int>(caption_.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return {r.right, r.bottom};
}

void TLabel::AdjustBounds() {
    if (!AutoSize) return;
    const SIZE text = TextExtent();
    // A right-aligned label grows to the left, so its right edge stays where it was designed.
    const int left = Alignment == taRightJustify ? bounds_.right - text.cx : bounds_.left;
    TControl::SetBounds(left, bounds_.top, text.cx, text.cy);
}

void TLabel::FitWithin(int left, int leftmost, int right) {
    const SIZE text = TextExtent();
    if (text.cx > right - leftmost) {
        EndEllipsis = true;
        TControl::SetBounds(leftmost, bounds_.top, right - leftmost, text.cy);
        return;
    }
    TControl::SetBounds(std::min(left, right - static_cast<int>(text.cx)), bounds_.top, text.cx, text.cy);
}

void TLabel::Paint(HDC dc) {
    if (!font_) font_ = CreateFontFor(Font);
    SelectGuard sel(dc, font_.get());
    RECT r = bounds_;
    if (!Transparent) FillColor(dc, r, Color);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font.Color));
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    if (EndEllipsis) format |= DT_END_ELLIPSIS;
    if (Alignment == taCenter) format |= DT_CENTER;
    else if (Alignment == taRightJustify) format |= DT_RIGHT;
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r, format);
}

int TImageList::IndexOf(const TBitmap& bitmap) const {
    if (bitmap.Width() != Width || bitmap.Height() != Height || bitmap.Empty()) return -1;
    for (int i = 0; i < Count(); ++i) {
        const Image& image = images_[static_cast<std::size_t>(i)];
        bool same = image.size() == static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
        for (int y = 0; same && y < Height; ++y) {
            for (int x = 0; same && x < Width; ++x) {
                same = bitmap.Pixel(x, y) == (image[static_cast<std::size_t>(y * Width + x)] & 0xFFFFFF);
            }
        }
        if (same) return i;
    }
    return -1;
}

}  // namespace winui
