// The base of every control and the windowless ones its parent paints: colours, fonts, events,
// the paint batch, the bitmap the program writes, the picture holding one, image, image list, label.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "winui/handles.h"

namespace winui {

using TColor = std::uint32_t;  // 0x00BBGGRR, or a system colour with the top bit set
inline constexpr TColor kSystemColor = 0x80000000u;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWindowText = kSystemColor | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnFace = kSystemColor | COLOR_BTNFACE;
inline constexpr TColor clBtnHighlight = kSystemColor | COLOR_BTNHIGHLIGHT;
inline constexpr TColor clBtnShadow = kSystemColor | COLOR_BTNSHADOW;
COLORREF ColorToRGB(TColor color);
// A solid fill of `area` in `color`.
void FillColor(HDC dc, const RECT& area, TColor color);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;  // the MK_ key and button bits of the mouse message
enum TCursor { crDefault, crHandPoint };

struct TFont {
    std::wstring Name = L"MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    bool Underline = false;
};
UniqueFont CreateFontFor(const TFont& font);

// The program's module, whose resources and window classes the layer uses.
inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

class TComponent : public TObject {
public:
    std::wstring Name;
};

class TWinControl;

// A control without a window of its own; its parent paints it and routes the mouse to it.
class TControl : public TComponent {
public:
    ~TControl() override;  // leaves its parent's list
    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.right - bounds_.left; }
    int Height() const { return bounds_.bottom - bounds_.top; }
    const RECT& BoundsRect() const { return bounds_; }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Marks the control's area for painting / paints it at once where the screen would change:
    // a hidden control changes nothing on the screen, and neither does an opaque control alone in
    // its place whose screen pixels are already those of its paint (ScreenCurrent).
    void Invalidate();
    void Refresh();

    // Paints the control into the parent's DC, in the parent's client coordinates.
    virtual void Paint(HDC) {}
    // True when a paint covers every pixel of the control's area (nothing below shows through).
    virtual bool PaintsOpaque() { return false; }
    // True when a paint may reach outside the control's area.
    virtual bool PaintsBeyondBounds() { return true; }
    // What the control knows of its pixels on the screen, so that Refresh paints only a change.
    // ScreenCurrent: they are exactly what Paint would draw now. ScreenPainted(true): Refresh just
    // painted the control alone and whole into its window; ScreenPainted(false): something else
    // may have changed them (a paint of the parent, a move, a change of visibility, a control
    // painted over them). A control that remembers nothing is never current.
    virtual bool ScreenCurrent() const { return false; }
    virtual void ScreenPainted(bool /*alone*/) {}

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    std::wstring Hint;
    bool ShowHint = false;
    TCursor Cursor = crDefault;
    // What a screen reader is told of the control: its role (a ROLE_SYSTEM_ value; 0 keeps it from
    // screen readers) and its name; the name a screen reader reads.
    LONG AccessibleRole = 0;
    std::wstring AccessibleName;
    virtual std::wstring AccessibleText() const { return AccessibleName; }

protected:
    TWinControl* parent_ = nullptr;
    RECT bounds_{};
    bool visible_ = true;
};

// While one lives, refreshes share one window DC per window, given back when it ends: a tick
// refreshes sixteen cells, and under Wine each GetDC costs more than the copy it serves.
class TPaintBatch {
public:
    TPaintBatch() : outer_(current_) { current_ = this; }
    ~TPaintBatch() { current_ = outer_; }
    TPaintBatch(const TPaintBatch&) = delete;
    TPaintBatch& operator=(const TPaintBatch&) = delete;
    // The live batch's DC for the window, or nullptr when no batch lives.
    static HDC DcFor(HWND hwnd) {
        if (!current_) return nullptr;
        for (const auto& dc : current_->dcs_) {
            if (dc->window() == hwnd) return dc->get();
        }
        return current_->dcs_.emplace_back(std::make_unique<WindowDc>(hwnd))->get();
    }

private:
    std::vector<std::unique_ptr<WindowDc>> dcs_;
    TPaintBatch* outer_;
    static TPaintBatch* current_;
};

// A 32-bit top-down DIB whose pixels the program can write directly.
class TBitmap {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);
    bool Empty() const { return !handle_; }
    HBITMAP Handle() const { return handle_.get(); }
    // Pixel as 0x00BBGGRR.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t color);
    // Every pixel, row-major from the top, as 0x00BBGGRR (as many as both hold): a tick writes
    // sixteen glyphs, 4,096 pixels, in one pass each.
    void SetPixels(const std::vector<std::uint32_t>& colors);
    // Counts every change of the pixels (a write of another colour, a new size, a load): two equal
    // counts, the same picture. Drawing into Handle() is not counted.
    std::uint64_t Changes() const { return changes_; }
    // Copies the bitmap's pixels into dc at x, y in one call.
    void Draw(HDC dc, int x, int y) const;
    // Loads a BITMAP resource of the program.
    bool LoadFromResource(const wchar_t* name);

private:
    std::uint32_t& At(int x, int y) const;
    void Put(std::uint32_t& pixel, std::uint32_t color);  // counts a change
    UniqueBitmap handle_;
    std::uint32_t* bits_ = nullptr;  // BGRA, owned by handle_
    int width_ = 0, height_ = 0;
    std::uint64_t changes_ = 0;
};

class TPicture {
public:
    // The picture as a bitmap; on first use the picture makes itself an empty one.
    TBitmap* Bitmap() {
        if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
        return bitmap_.get();
    }
    bool HasGraphic() const { return bitmap_ && !bitmap_->Empty(); }
    std::uint64_t Changes() const { return bitmap_ ? bitmap_->Changes() : 0; }

private:
    std::unique_ptr<TBitmap> bitmap_;
};

class TImage : public TControl {
public:
    TPicture* Picture() { return &picture_; }
    bool Transparent = false;  // the colour of the bottom-left pixel is not painted
    bool Stretch = false;
    void Paint(HDC dc) override;
    bool PaintsOpaque() override;
    bool PaintsBeyondBounds() override;
    bool ScreenCurrent() const override;
    void ScreenPainted(bool alone) override;

private:
    TPicture picture_;
    // The picture's change count when Refresh put it on the screen, if the screen still shows it.
    std::optional<std::uint64_t> shown_;
};

// Equal-sized images, each copied into a bitmap pixel for pixel.
class TImageList : public TComponent {
public:
    int Width = 16;
    int Height = 16;
    using Image = std::vector<std::uint32_t>;  // Width * Height colours, row-major from the top
    void Add(Image image) { images_.push_back(std::move(image)); }
    int Count() const { return static_cast<int>(images_.size()); }
    // The image `bitmap` holds pixel for pixel, or -1 for none.
    int IndexOf(const TBitmap& bitmap) const;
    // Sizes `bitmap` to the image size and copies image `index` into it; false, with the
    // bitmap untouched, for an index that names no image.
    bool GetBitmap(int index, TBitmap* bitmap) const {
        if (index < 0 || index >= Count() || !bitmap) return false;
        bitmap->SetSize(Width, Height);
        if (bitmap->Empty()) return false;
        bitmap->SetPixels(images_[static_cast<std::size_t>(index)]);
        return true;
    }

private:
    std::vector<Image> images_;
};

class TLabel : public TControl {
public:
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    TFont Font;
    TColor Color = clBtnFace;
    TAlignment Alignment = taLeftJustify;
    bool Transparent = false;
    bool AutoSize = true;
    // A text wider than the label ends in "..." where the label ends.
    bool EndEllipsis = false;
    // Applies Font after it changed and sizes the label to its text when AutoSize is on.
    void FontChanged();
    // Width and height of the caption in the label's font.
    SIZE TextExtent();
    // Keeps the text between `leftmost` and `right` whatever face the system gives for the font:
    // at `left` where it fits, moved left as far as needed where it does not, and cut there with
    // an ellipsis where it is wider than that span. A later caption or font sizes the label anew.
    void FitWithin(int left, int leftmost, int right);
    void Paint(HDC dc) override;
    // A label is read as it shows, unless it was given a name of its own.
    std::wstring AccessibleText() const override { return AccessibleName.empty() ? caption_ : AccessibleName; }

private:
    void AdjustBounds();
    std::wstring caption_;
    UniqueFont font_;
};

}  // namespace winui
