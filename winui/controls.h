// The framework pieces the clock's windows are made of: components, windowless controls painted
// by their parent (images, labels), windowed controls (panel, button), the image list, the timer.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winui/handles.h"

namespace winui {

using TColor = std::uint32_t;  // 0x00BBGGRR, or a system colour with the top bit set
inline constexpr TColor kSystemColor = 0x80000000u;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWindowText = kSystemColor | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnFace = kSystemColor | COLOR_BTNFACE;
inline constexpr TColor clBtnHighlight = kSystemColor | COLOR_BTNHIGHLIGHT;
inline constexpr TColor clBtnShadow = kSystemColor | COLOR_BTNSHADOW;
COLORREF ColorToRGB(TColor color);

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

    // Marks the control's area for painting / paints it at once.
    void Invalidate();
    void Refresh();

    // Paints the control into the parent's DC, in the parent's client coordinates.
    virtual void Paint(HDC) {}
    // True when a paint covers every pixel of the control's area (nothing below shows through).
    virtual bool PaintsOpaque() { return false; }
    // True when a paint may reach outside the control's area.
    virtual bool PaintsBeyondBounds() { return true; }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    std::wstring Hint;
    bool ShowHint = false;
    TCursor Cursor = crDefault;

protected:
    TWinControl* parent_ = nullptr;
    RECT bounds_{};
    bool visible_ = true;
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
    // Copies the bitmap's pixels into dc at x, y in one call.
    void Draw(HDC dc, int x, int y) const;
    // Loads a BITMAP resource of the program.
    bool LoadFromResource(const wchar_t* name);

private:
    UniqueBitmap handle_;
    std::uint32_t* bits_ = nullptr;  // BGRA, owned by handle_
    int width_ = 0, height_ = 0;
};

class TPicture {
public:
    // The picture as a bitmap; on first use the picture makes itself an empty one.
    TBitmap* Bitmap();
    bool HasGraphic() const { return bitmap_ && !bitmap_->Empty(); }

private:
    std::unique_ptr<TBitmap> bitmap_;
};

class TImage : public TControl {
public:
    TPicture* Picture() { return &picture_; }
    bool Transparent = false;  // the colour of the bottom-left pixel is not painted
    bool Stretch = false;
    bool AutoSize = false;
    void Paint(HDC dc) override;
    bool PaintsOpaque() override;
    bool PaintsBeyondBounds() override;

private:
    TPicture picture_;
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
    // Applies Font after it changed and sizes the label to its text when AutoSize is on.
    void FontChanged();
    void Paint(HDC dc) override;

private:
    void AdjustBounds();
    std::wstring caption_;
    UniqueFont font_;
};

// A control with a window: it paints its background and its windowless children, and routes
// the mouse to the topmost child under the pointer.
class TWinControl : public TControl {
public:
    TWinControl();
    ~TWinControl() override;
    HWND Handle() const { return hwnd_; }
    TColor Color = clBtnFace;

    const std::vector<TControl*>& Controls() const { return controls_; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // The topmost visible windowless child at a client point, if any.
    TControl* ControlAtPos(POINT pt) const;

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;

    // Paints the whole client area into `dc`; WM_PAINT and WM_PRINTCLIENT both come here.
    void PaintContent(HDC dc, const RECT& area);

    // Window procedure of every window of ours; `self` is found from the window's user data.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void PaintBackground(HDC dc, const RECT& client);
    LRESULT DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam);
    // Creates the window of a control of ours (class "KelvoWindow"); children get WS_CHILD.
    void CreateHandle(DWORD style, DWORD exStyle, HWND parentOrOwner, const wchar_t* caption);
    void AttachHandle(HWND hwnd);  // a window of a system class, subclassed
    void DestroyHandle();

    HWND hwnd_ = nullptr;
    WNDPROC systemProc_ = nullptr;  // set for subclassed system windows

private:
    bool MouseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    bool SetCursorFor(POINT pt);
    std::vector<TControl*> controls_;
    TControl* pressed_ = nullptr;
};

enum TAlign { alNone, alClient };

class TPanel : public TWinControl {
public:
    TAlign Align = alNone;
    void CreateWindowIn(TWinControl* parent);

protected:
    void PaintBackground(HDC dc, const RECT& client) override;
};

class TButton : public TWinControl {
public:
    std::wstring Caption;
    TFont Font;
    int ControlId = IDOK;  // Enter on a focused default button arrives as IDOK
    void CreateWindowIn(TWinControl* parent);

private:
    UniqueFont font_;
};

// Equal-sized images; GetBitmap copies one into a bitmap pixel for pixel.
class TImageList : public TComponent {
public:
    int Width = 16;
    int Height = 16;
    using Image = std::vector<std::uint32_t>;  // Width * Height colours, row-major from the top
    void Add(Image image) { images_.push_back(std::move(image)); }
    int Count() const { return static_cast<int>(images_.size()); }
    // Sizes `bitmap` to the image size and copies image `index` into it; false, with the
    // bitmap untouched, for an index that names no image.
    bool GetBitmap(int index, TBitmap* bitmap) const;

private:
    std::vector<Image> images_;
};

// A message-queue timer. With PhaseToSecond it fires shortly after each wall-clock second
// changes instead of every Interval milliseconds, so no second is skipped or shown twice.
// While one lives, refreshes share one window DC per window, given back when it ends: a tick
// refreshes sixteen cells, and under Wine each GetDC costs more than the copy it serves.
class TPaintBatch {
public:
    TPaintBatch();
    ~TPaintBatch();
    TPaintBatch(const TPaintBatch&) = delete;
    TPaintBatch& operator=(const TPaintBatch&) = delete;
    // The live batch's DC for the window, or a new one that Release gives back.
    static HDC Acquire(HWND hwnd);
    static void Release(HWND hwnd, HDC dc);

private:
    std::vector<std::pair<HWND, HDC>> dcs_;
    TPaintBatch* outer_;
    static TPaintBatch* current_;
};

class TTimer : public TComponent {
public:
    TTimer();
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    unsigned Interval = 1000;
    bool PhaseToSecond = false;
    TNotifyEvent OnTimer;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Arms the timer again from now; after the clock was set or the machine woke up.
    void Resync();
    static void ResyncAll();

private:
    void Arm(unsigned delayMs);
    void Fire();
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    bool enabled_ = false;
    bool firstArm_ = true;
    UINT_PTR id_ = 0;
};

}  // namespace winui
