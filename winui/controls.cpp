/*
 * Draws and drives a small set of GUI controls on top of Win32. A windowed control has an HWND and
 * a list of windowless children; its window procedure finds the object through the window's user
 * data, paints the children back to front and looks for the one under the mouse front to back. A
 * changed child either marks its area and waits for WM_PAINT, or is refreshed straight into the
 * window's DC, which a timer tick shares among its refreshes through TPaintBatch. The current
 * batch, the image source DC and the timer map are process-wide and have no lock, so controls and
 * timers belong on one thread with a message loop.
 */
#include "winui/controls.h"

#include <windowsx.h>

#include <algorithm>
#include <map>

#include "core/tick_timing.h"
#include "winui/forms.h"
#include "winui/platform.h"

namespace winui {

namespace {

constexpr const wchar_t* kWindowClass = L"KelvoWindow";

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterWindowClass() {
    // The static initialiser runs the registration once, however many windows ask for it.
    static const bool registered = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        // Redrawn whole when resized: the panel's bevel follows its edges.
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = TWinControl::WindowProc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);  // shared system cursor
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

COLORREF Rgb(std::uint32_t bgrx) { return bgrx & 0xFFFFFF; }

// DIB pixels are 0x00RRGGBB; the program speaks 0x00BBGGRR.
std::uint32_t SwapRedBlue(std::uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

COLORREF ColorToRGB(TColor color) {
    // The low byte is the system colour's index: clBtnFace is the top bit plus 15, so it asks
    // GetSysColor(15). The lookup happens at each call, so a changed colour scheme shows at the
    // next paint.
    if (color & kSystemColor) return GetSysColor(static_cast<int>(color & 0xFF));
    return Rgb(color);
}

UniqueFont CreateFontFor(const TFont& font) {
    // Height goes to GDI unchanged: a negative value such as the default -11 sets the height of
    // the characters, a positive one the height of the whole line cell.
    return UniqueFont(CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, font.Underline ? TRUE : FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, font.Name.c_str()));
}

// ---- TControl ----------------------------------------------------------------------------------

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Marked before and after the change: the first call has the place being left repainted, the
    // second the place being taken.
    Invalidate();
    bounds_ = {left, top, left + width, top + height};
    Invalidate();
}

void TControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Invalidate();
}

void TControl::Invalidate() {
    // Only marks the area; the drawing comes with the window's next WM_PAINT. Without a parent
    // window there is nothing to mark, and the first paint will use the current state anyway.
    if (parent_ && parent_->Handle()) InvalidateRect(parent_->Handle(), &bounds_, FALSE);
}

void TControl::Refresh() {
    if (!parent_ || !parent_->Handle()) return;
    // A hidden or see-through control needs what lies beneath it drawn again, which only a full
    // window paint does. UpdateWindow makes that paint happen before this returns.
    if (!visible_ || !PaintsOpaque()) {
        Invalidate();
        UpdateWindow(parent_->Handle());
        return;
    }
    // An opaque control hides everything below it, so it and the controls above it go straight
    // into the window: nothing shows half drawn, and no window paint with an off-screen buffer
    // is needed. Under Wine that paint cost ten times the copy, sixteen times a second.
    const std::vector<TControl*>& siblings = parent_->Controls();
    std::vector<TControl*> covering{this};  // this and the visible controls above it
    RECT overlap{};
    // Later siblings lie above earlier ones, so the search starts just after this control, and the
    // list comes out in painting order.
    for (auto it = std::find(siblings.begin(), siblings.end(), this) + 1; it < siblings.end(); ++it) {
        if ((*it)->Visible() && IntersectRect(&overlap, &(*it)->BoundsRect(), &bounds_)) covering.push_back(*it);
    }
    const HWND window = parent_->Handle();
    HDC dc = TPaintBatch::Acquire(window);
    // A control alone in its place paints exactly its own area and needs no clip.
    const bool clip = covering.size() > 1 || PaintsBeyondBounds();
    // Keeps the covering controls, which may be larger than this one, from being painted over
    // neighbours that are not part of this refresh.
    if (clip) IntersectClipRect(dc, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    for (TControl* c : covering) c->Paint(dc);
    // Within a batch the same DC serves the next refresh in this window, and a clip left in it
    // would cut that control off.
    if (clip) SelectClipRgn(dc, nullptr);
    TPaintBatch::Release(window, dc);
}

// ---- TPaintBatch -------------------------------------------------------------------------------

TPaintBatch* TPaintBatch::current_ = nullptr;

// Batches nest like a stack: the new one becomes current and remembers the one it covers. It
// starts with no DCs of its own and does not look into the outer batch.
TPaintBatch::TPaintBatch() : outer_(current_) { current_ = this; }

TPaintBatch::~TPaintBatch() {
    current_ = outer_;
    for (const auto& [hwnd, dc] : dcs_) ReleaseDC(hwnd, dc);
}

// Acquire and Release of one DC must happen under the same batch state. Inside a batch Release
// does nothing and the batch's destructor gives the DC back; outside one Release does so itself.
HDC TPaintBatch::Acquire(HWND hwnd) {
    if (!current_) return GetDC(hwnd);
    for (const auto& [window, dc] : current_->dcs_) {
        if (window == hwnd) return dc;
    }
    const HDC dc = GetDC(hwnd);
    current_->dcs_.emplace_back(hwnd, dc);
    return dc;
}

void TPaintBatch::Release(HWND hwnd, HDC dc) {
    if (!current_) ReleaseDC(hwnd, dc);
}

// One source DC for every image paint, kept for the process: making one per paint cost more
// than the copy itself.
static HDC ImageSourceDc() {
    // Shared by the image paints, so a bitmap must be selected out again before the next use. GDI
    // also lets a bitmap be selected into only one DC at a time.
    static const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    return dc.get();
}

// ---- TBitmap -----------------------------------------------------------------------------------

void TBitmap::SetSize(int width, int height) {
    // Asking for the current size keeps the bitmap and its pixels; a different size replaces both,
    // and the old picture is not copied over.
    if (handle_ && width == width_ && height == height_) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down, so row 0 is the top
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap made(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Nothing has been changed yet, so a failed creation leaves the old bitmap, its size and its
    // pixel pointer matching one another.
    if (!made) return;
    handle_ = std::move(made);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
}

std::uint32_t TBitmap::Pixel(int x, int y) const {
    // GDI may queue drawing calls; flushing makes sure a copy into this bitmap has reached its
    // memory before that memory is read.
    GdiFlush();
    // Rows follow each other without padding, as 32-bit pixels need none: at width 10, pixel (3,
    // 2) is element 23. The coordinates are not checked, so the caller must keep them inside an
    // existing bitmap.
    return SwapRedBlue(bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)]);
}

void TBitmap::Draw(HDC dc, int x, int y) const {
    if (!bits_) {
        const HDC src = ImageSourceDc();
        SelectGuard sel(src, handle_.get());
        BitBlt(dc, x, y, width_, height_, src, 0, 0, SRCCOPY);
        return;
    }
    // Straight from the bitmap's memory: no source DC to select it into and out again.
    BITMAPINFO bi{};
    // Must describe the layout SetSize creates. The negative height says that row 0 is the top; a
    // positive one would draw the picture upside down.
    bi.bmiHeader = {sizeof(bi.bmiHeader), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0, 0, 0,
                      static_cast<UINT>(height_), bits_, &bi, DIB_RGB_COLORS);
}

void TBitmap::SetPixel(int x, int y, std::uint32_t color) {
    bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = SwapRedBlue(color);
}

bool TBitmap::LoadFromResource(const wchar_t* name) {
    // LR_CREATEDIBSECTION keeps the resource's own colour depth, so the picture is loaded into a
    // temporary bitmap first and the copy below converts it to 32 bits.
    UniqueBitmap loaded(static_cast<HBITMAP>(
        LoadImageW(Instance(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!loaded) return false;
    BITMAP info{};
    GetObjectW(loaded.get(), sizeof(info), &info);
    SetSize(info.bmWidth, info.bmHeight);
    if (!handle_) return false;
    UniqueMemoryDc src(CreateCompatibleDC(nullptr));
    UniqueMemoryDc dst(CreateCompatibleDC(nullptr));
    // The guards are declared after the bitmaps and the DCs, so they go first and no bitmap is
    // still selected when it or its DC is deleted.
    SelectGuard s(src.get(), loaded.get());
    SelectGuard d(dst.get(), handle_.get());
    BitBlt(dst.get(), 0, 0, width_, height_, src.get(), 0, 0, SRCCOPY);
    return true;
}

TBitmap* TPicture::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

// ---- TImage ------------------------------------------------------------------------------------

bool TImage::PaintsBeyondBounds() {
    TBitmap* bmp = picture_.Bitmap();
    // An unstretched bitmap is drawn at its own size, not cut to the control: one of 20 by 10 in a
    // 16 by 16 control reaches 4 pixels past the right edge. Stretched, it fills the bounds
    // exactly.
    return !Stretch && (bmp->Width() > Width() || bmp->Height() > Height());
}

bool TImage::PaintsOpaque() {
    if (Transparent || !picture_.HasGraphic()) return false;
    TBitmap* bmp = picture_.Bitmap();
    // Both dimensions must cover the control. A bitmap of 20 by 10 in a 16 by 16 control leaves
    // the lower 6 rows open, so Refresh has to take the way through a window paint.
    return Stretch || (bmp->Width() >= Width() && bmp->Height() >= Height());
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
        // Read at each paint, so the key follows the bitmap's present content. HasGraphic was
        // checked above, so there is a bottom-left pixel to read.
        const COLORREF key = Rgb(bmp->Pixel(0, bmp->Height() - 1));
        TransparentBlt(dc, Left(), Top(), w, h, src, 0, 0, bmp->Width(), bmp->Height(), key);
    } else {
        StretchBlt(dc, Left(), Top(), w, h, src, 0, 0, bmp->Width(), bmp->Height(), SRCCOPY);
    }
}

// ---- TLabel ------------------------------------------------------------------------------------

void TLabel::SetCaption(const std::wstring& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    AdjustBounds();
    // With AutoSize on, AdjustBounds has already marked the old and new areas; with it off it
    // returns early, and this call is what gets the new text painted.
    Invalidate();
}

// Has to be called after Font is changed: measuring and painting keep using the cached font while
// there is one. Only the text colour is read from Font at each paint.
void TLabel::FontChanged() {
    font_ = CreateFontFor(Font);
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds() {
    if (!AutoSize) return;
    if (!font_) font_ = CreateFontFor(Font);
    // A memory DC is enough for measuring, so a label can size itself before it has a parent or a
    // window.
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    SelectGuard sel(dc.get(), font_.get());
    RECT r{0, 0, 0, 0};
    // Uses the same single-line and no-prefix flags as Paint; with others the measured size would
    // not fit the text drawn, for instance where the caption holds an ampersand.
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
    if (!Transparent) {
        UniqueBrush brush(CreateSolidBrush(ColorToRGB(Color)));
        FillRect(dc, &r, brush.get());
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font.Color));
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    if (Alignment == taCenter) format |= DT_CENTER;
    else if (Alignment == taRightJustify) format |= DT_RIGHT;
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r, format);
}

// ---- TWinControl -------------------------------------------------------------------------------

TWinControl::TWinControl() = default;

TWinControl::~TWinControl() { DestroyHandle(); }

// The list holds plain pointers and does not own the controls. Its order is the stacking order,
// last on top.
void TWinControl::InsertControl(TControl* control) { controls_.push_back(control); }

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    // Forgetting the press keeps a later button release from being matched with a control that has
    // left, and possibly no longer exists.
    if (pressed_ == control) pressed_ = nullptr;
}

TControl* TWinControl::ControlAtPos(POINT pt) const {
    // Goes backwards through the painting order, so the control drawn last is found first.
    // PtInRect leaves out the right and bottom edges, so controls side by side never both claim a
    // point.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if ((*it)->Visible() && PtInRect(&(*it)->BoundsRect(), pt)) return *it;
    }
    return nullptr;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = {left, top, left + width, top + height};
    // Without a window only the bounds are kept, and the window is later created with them.
    if (hwnd_) MoveWindow(hwnd_, left, top, width, height, TRUE);
}

void TWinControl::SetVisible(bool visible) {
    visible_ = visible;
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

void TWinControl::CreateHandle(DWORD style, DWORD exStyle, HWND parentOrOwner, const wchar_t* caption) {
    RegisterWindowClass();
    // Only child windows are born visible. A top-level window stays hidden until it is shown
    // explicitly, whatever visible_ says.
    if (visible_ && (style & WS_CHILD)) style |= WS_VISIBLE;
    hwnd_ = CreateWindowExW(exStyle, kWindowClass, caption, style, bounds_.left, bounds_.top, Width(), Height(),
                            parentOrOwner, nullptr, Instance(), this);
}

// For windows whose class is not ours: their WM_NCCREATE is already past, so the link to the
// object is stored here. It is stored before the procedure is replaced, because WindowProc looks
// it up on each message.
void TWinControl::AttachHandle(HWND hwnd) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    systemProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::WindowProc)));
}

void TWinControl::DestroyHandle() {
    if (!hwnd_) return;
    // hwnd_ is cleared first, so a nested call returns at once and Handle() no longer offers a
    // window that is going.
    HWND hwnd = std::exchange(hwnd_, nullptr);
    // Cuts the link before the window goes: the messages DestroyWindow sends must not reach an
    // object that may be half destroyed. A system control gets its own procedure back, so it can
    // clean up after itself.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (systemProc_) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
    DestroyWindow(hwnd);
}

LRESULT CALLBACK TWinControl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TWinControl*>(cs->lpCreateParams);
        // Set here and not only after CreateWindowExW returns, because messages sent during
        // creation already need hwnd_.
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE or after DestroyHandle has cut the link have no object
    // and get the default treatment.
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    try {
        return self->WndProc(msg, wParam, lParam);
    } catch (...) {
        // No failure may cross back into the system; the application says what happened.
        if (Application) Application->HandleException();
        return 0;
    }
}

LRESULT TWinControl::DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (systemProc_) return CallWindowProcW(systemProc_, hwnd_, msg, wParam, lParam);
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void TWinControl::PaintBackground(HDC dc, const RECT& client) {
    UniqueBrush brush(CreateSolidBrush(ColorToRGB(Color)));
    FillRect(dc, &client, brush.get());
}

void TWinControl::PaintContent(HDC dc, const RECT& area) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The ground is filled for the whole client area, while controls outside the requested area
    // are skipped. The DC, or the size of the buffer behind it, limits what is really drawn.
    PaintBackground(dc, client);
    for (TControl* c : controls_) {
        RECT overlap{};
        if (c->Visible() && IntersectRect(&overlap, &c->BoundsRect(), &area)) c->Paint(dc);
    }
}

bool TWinControl::MouseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMouseButton button;
    bool down;
    switch (msg) {
        // The window class asks for double clicks, so the second press arrives as a DBLCLK
        // message. Counting it as a press lets a double click give two OnClick calls.
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: button = mbLeft; down = true; break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: button = mbRight; down = true; break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: button = mbMiddle; down = true; break;
        case WM_LBUTTONUP: button = mbLeft; down = false; break;
        case WM_RBUTTONUP: button = mbRight; down = false; break;
        case WM_MBUTTONUP: button = mbMiddle; down = false; break;
        default: return false;
    }
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TControl* child = ControlAtPos(pt);
    TControl* target = child ? child : this;
    // Handlers get coordinates relative to their control: a click at (50, 30) on a child placed at
    // (40, 20) is reported as (10, 10).
    const int x = child ? pt.x - child->Left() : pt.x;
    const int y = child ? pt.y - child->Top() : pt.y;
    const auto shift = static_cast<TShiftState>(wParam);
    if (down) {
        // A left press notes where a click began. Pressing another button clears the note, so the
        // left release that follows makes no click.
        pressed_ = button == mbLeft ? target : nullptr;
        if (target->OnMouseDown) target->OnMouseDown(target, button, shift, x, y);
    } else {
        if (target->OnMouseUp) target->OnMouseUp(target, button, shift, x, y);
        // A click needs press and release on the same control. The press is looked at after
        // OnMouseUp, so a handler that removed the control also cancels its click.
        if (button == mbLeft && pressed_ == target && target->OnClick) {
            // Cleared before the handler runs, so whatever the handler does, this press cannot
            // count a second time.
            pressed_ = nullptr;
            target->OnClick(target);
        }
    }
    return true;
}

bool TWinControl::SetCursorFor(POINT pt) {
    TControl* child = ControlAtPos(pt);
    // False lets the default handling go on, which sets the arrow of the window class.
    if (!child || child->Cursor != crHandPoint) return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A subclassed system control (the push button) draws itself.
    if (systemProc_ && (msg == WM_ERASEBKGND || msg == WM_PAINT || msg == WM_PRINTCLIENT)) {
        return DefaultHandler(msg, wParam, lParam);
    }
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills the whole area; erasing first would flicker
        case WM_PAINT: {
            PaintDc paint(hwnd_);
            const RECT& area = paint.area();
            const int w = area.right - area.left, h = area.bottom - area.top;
            if (w <= 0 || h <= 0) return 0;
            // Draw off screen and copy once, so a cell never shows its ground before its glyph.
            UniqueMemoryDc mem(CreateCompatibleDC(paint.dc()));
            // Made to match the window's DC, not the memory DC: a fresh memory DC holds a
            // monochrome bitmap, and a buffer made to match it would lose the colours.
            UniqueBitmap buffer(CreateCompatibleBitmap(paint.dc(), w, h));
            // Declared last so that it is undone first: the buffer must be out of the DC before
            // either is deleted.
            SelectGuard sel(mem.get(), buffer.get());
            // The buffer is only as large as the damaged area, yet controls paint in client
            // coordinates. With the area starting at (40, 20), a control at (50, 30) lands at (10,
            // 10) in the buffer.
            SetViewportOrgEx(mem.get(), -area.left, -area.top, nullptr);
            PaintContent(mem.get(), area);
            // The copy reads from (0, 0) of the buffer, and that source point would be shifted too
            // if the origin stayed moved.
            SetViewportOrgEx(mem.get(), 0, 0, nullptr);
            BitBlt(paint.dc(), area.left, area.top, w, h, mem.get(), 0, 0, SRCCOPY);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(hwnd_, &client);
            PaintContent(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                POINT pt{};
                // WM_SETCURSOR carries no position, so the pointer is asked for and converted to
                // client coordinates.
                GetCursorPos(&pt);
                ScreenToClient(hwnd_, &pt);
                if (SetCursorFor(pt)) return TRUE;
            }
            break;
        default:
            // The default handling still follows the handlers: it turns a right release into
            // WM_CONTEXTMENU, and a system push button needs it to be pressed at all.
            if (MouseMessage(msg, wParam, lParam)) return DefaultHandler(msg, wParam, lParam);
            break;
    }
    return DefaultHandler(msg, wParam, lParam);
}

// ---- TPanel ------------------------------------------------------------------------------------

void TPanel::CreateWindowIn(TWinControl* parent) {
    // Sets parent_ directly and not through SetParent, so the panel does not join the parent's
    // list of windowless children; its own window does the painting and takes the mouse. The
    // parent must already have its window.
    parent_ = parent;
    CreateHandle(WS_CHILD | WS_CLIPSIBLINGS, 0, parent->Handle(), L"");
}

void TPanel::PaintBackground(HDC dc, const RECT& client) {
    TWinControl::PaintBackground(dc, client);
    // The raised one-pixel bevel: light along the top and left, dark along the bottom and right.
    UniqueBrush light(CreateSolidBrush(ColorToRGB(clBtnHighlight)));
    UniqueBrush dark(CreateSolidBrush(ColorToRGB(clBtnShadow)));
    // Top and left stop one pixel short, so the top-right and bottom-left corners are dark. In a
    // client of 100 by 50 the light row covers x from 0 to 98, and the dark column at x 99 runs
    // the full height.
    const RECT top{client.left, client.top, client.right - 1, client.top + 1};
    const RECT left{client.left, client.top, client.left + 1, client.bottom - 1};
    const RECT bottom{client.left, client.bottom - 1, client.right, client.bottom};
    const RECT right{client.right - 1, client.top, client.right, client.bottom};
    FillRect(dc, &top, light.get());
    FillRect(dc, &left, light.get());
    FillRect(dc, &bottom, dark.get());
    FillRect(dc, &right, dark.get());
}

// ---- TButton -----------------------------------------------------------------------------------

void TButton::CreateWindowIn(TWinControl* parent) {
    parent_ = parent;
    HWND hwnd = CreateWindowExW(0, L"BUTTON", Caption.c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, bounds_.left, bounds_.top,
                                Width(), Height(), parent->Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId)), Instance(), nullptr);
    // Kept as a member because WM_SETFONT does not hand the font over: the button goes on using it
    // and will not delete it.
    font_ = CreateFontFor(Font);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    AttachHandle(hwnd);
}

// ---- TImageList --------------------------------------------------------------------------------

bool TImageList::GetBitmap(int index, TBitmap* bitmap) const {
    if (index < 0 || index >= Count() || !bitmap) return false;
    bitmap->SetSize(Width, Height);
    if (bitmap->Empty()) return false;
    const Image& image = images_[static_cast<std::size_t>(index)];
    for (int y = 0; y < Height; ++y) {
        // Row-major: at width 16, pixel (3, 2) is element 35. Each image must hold Width times
        // Height colours for the present Width and Height, so these must not change once images
        // are added.
        for (int x = 0; x < Width; ++x) bitmap->SetPixel(x, y, image[static_cast<std::size_t>(y * Width + x)]);
    }
    return true;
}

// ---- TTimer ------------------------------------------------------------------------------------

namespace {
// Leads from a timer id to its object, since the system's callback receives only the id. Timers
// enter when armed and leave when disabled.
std::map<UINT_PTR, TTimer*>& LiveTimers() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}
}  // namespace

TTimer::TTimer() = default;

// Disabling takes the timer out of the map, so no callback can find a destroyed object there.
TTimer::~TTimer() { SetEnabled(false); }

void TTimer::SetEnabled(bool enabled) {
    // Enabling a running timer again does nothing, so its current wait is not restarted; Resync is
    // there for that.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) {
        firstArm_ = true;
        Resync();
    } else if (id_) {
        KillTimer(nullptr, id_);
        LiveTimers().erase(id_);
        id_ = 0;
    }
}

void TTimer::Arm(unsigned delayMs) {
    // A thread timer without a window: re-arming it keeps its id, so the map stays valid.
    const UINT_PTR id = SetTimer(nullptr, id_, delayMs, &TTimer::TimerProc);
    // On the first call id_ is 0 and the system chooses the id. A result of 0 means failure and
    // leaves the id and the map as they were.
    if (id && id != id_) {
        if (id_) LiveTimers().erase(id_);
        id_ = id;
        LiveTimers()[id_] = this;
    }
}

void TTimer::Resync() {
    if (!enabled_) return;
    if (!PhaseToSecond) {
        Arm(Interval);
    } else if (firstArm_) {
        firstArm_ = false;
        Arm(static_cast<unsigned>(kelvo::firstTickDelayMs(MillisecondOfSecond())));
    } else {
        // Only the delay is used here. Whether a tick is due is decided in Fire, so resyncing
        // never calls OnTimer itself.
        Arm(static_cast<unsigned>(kelvo::onTimerWake(MillisecondOfSecond()).delayMs));
    }
}

void TTimer::ResyncAll() {
    for (auto& [id, timer] : LiveTimers()) timer->Resync();
}

void TTimer::Fire() {
    if (PhaseToSecond) {
        const kelvo::TickDecision decision = kelvo::onTimerWake(MillisecondOfSecond());
        // Armed before OnTimer runs, so a handler that disables the timer has the last word;
        // arming afterwards would start it again. Without PhaseToSecond the system timer repeats
        // by itself.
        Arm(static_cast<unsigned>(decision.delayMs));
        // This wake is not to count as a tick; the timer has been armed for another try and the
        // handler is left alone.
        if (!decision.tickNow) return;
    }
    // Lives until Fire ends, also when the handler throws, so the handler's refreshes share their
    // window DCs and these are given back in either case.
    TPaintBatch batch;
    if (OnTimer) OnTimer(this);
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = LiveTimers().find(id);
    // KillTimer does not remove a WM_TIMER already in the queue, so a callback can still come for
    // a timer that was just disabled; it is dropped here.
    if (it == LiveTimers().end()) return;
    try {
        it->second->Fire();
    } catch (...) {
        if (Application) Application->HandleException();
    }
}

}  // namespace winui
