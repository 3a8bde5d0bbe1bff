// The form: realising its description, its frame and placement, closing, and its window procedure.
#include "winui/form.h"

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

#include <stdexcept>
#include <utility>

#include "core/geometry.h"
#include "winui/application.h"

namespace winui {

TForm::~TForm() {
    // The window goes first, with the panel's and the button's, while every control its last
    // messages may paint or ask still lives; nothing of the program answers them. Then the
    // components, last made first, so that a control leaves a parent that is still there.
    // Objects a screen reader holds, or asks for while the window goes, answer nothing from here
    // on: the derived form is already gone.
    accessible_->form = nullptr;
    displayWatch_.reset();
    messages_.clear();
    DestroyHandle();
    timers_.clear();
    while (!components_.empty()) components_.pop_back();
}

DWORD TForm::StyleFor(TBorderStyle style) const {
    DWORD s = WS_POPUP | WS_CLIPCHILDREN | wine::FrameStyle();
    if (style == bsSingle) {
        s |= WS_CAPTION;
        if (systemMenu_) s |= WS_SYSMENU;
    }
    return s;
}

DWORD TForm::ExStyleFor(DWORD style) const {
    // The system gives a window with a dialog frame the raised edge and takes it from one without,
    // and the edge is part of the frame the outer size must hold.
    DWORD ex = hwnd_ ? static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)) : 0;
    if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (ex & WS_EX_DLGMODALFRAME)) ex |= WS_EX_WINDOWEDGE;
    else ex &= ~static_cast<DWORD>(WS_EX_WINDOWEDGE);
    return ex;
}

SIZE TForm::OuterSizeFor(TBorderStyle style, int clientWidth, int clientHeight) const {
    const DWORD s = StyleFor(style);
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, s, FALSE, ExStyleFor(s));
    return {r.right - r.left, r.bottom - r.top};
}

void TForm::Load(const FormProps& p) {
    Name = p.name;
    caption_ = p.caption;
    Color = p.color;
    borderStyle_ = p.borderStyle;
    systemMenu_ = p.systemMenu;
    formStyle_ = p.formStyle;
    position_ = p.position;
    Hint = p.hint;
    popupMenuName_ = p.popupMenu ? p.popupMenu : L"";
    AccessibleRole = p.accessibleRole;
    visible_ = false;

    const SIZE outer = OuterSizeFor(borderStyle_, p.clientWidth, p.clientHeight);
    bounds_ = {p.left, p.top, p.left + outer.cx, p.top + outer.cy};
    normalBounds_ = bounds_;
    const DWORD exStyle = formStyle_ == fsStayOnTop ? WS_EX_TOPMOST : 0;
    CreateHandle(StyleFor(borderStyle_), exStyle, Application ? Application->Handle() : nullptr, caption_.c_str());

    if (p.icon) {
        iconSmall_.reset(static_cast<HICON>(LoadImageW(Instance(), p.icon, IMAGE_ICON, 16, 16, 0)));
        iconBig_.reset(static_cast<HICON>(LoadImageW(Instance(), p.icon, IMAGE_ICON, 32, 32, 0)));
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_.get()));
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_.get()));
    }
}

TComponent* TForm::AddComponent(const ComponentProps& p) {
    if (p.kind == ComponentKind::MenuItem) {
        auto* menu = dynamic_cast<TPopupMenu*>(FindComponent(p.parent ? p.parent : L""));
        if (!menu) return nullptr;
        return menu->Add({p.name, p.caption, p.autoCheck, p.checked, p.radioItem, p.groupIndex});  // owned by its menu
    }
    auto* parent = p.parent ? dynamic_cast<TWinControl*>(FindComponent(p.parent)) : nullptr;
    if (!parent) parent = this;
    std::unique_ptr<TComponent> made;
    switch (p.kind) {
        case ComponentKind::Panel: {
            auto* panel = new TPanel;
            made.reset(panel);
            panel->Align = p.align;
            panel->Color = p.color;
            panel->TControl::SetBounds(p.left, p.top, p.width, p.height);
            panel->CreateWindowIn(parent);
            break;
        }
        case ComponentKind::Image: {
            auto* image = new TImage;
            made.reset(image);
            image->Transparent = p.transparent;
            image->Stretch = p.stretch;
            image->SetBounds(p.left, p.top, p.width, p.height);
            TBitmap* bitmap = image->Picture()->Bitmap();
            if (p.picture && bitmap->LoadFromResource(p.picture) && p.autoSize) {
                image->SetBounds(p.left, p.top, bitmap->Width(), bitmap->Height());
            }
            break;
        }
        case ComponentKind::Label: {
            auto* label = new TLabel;
            made.reset(label);
            label->Font = p.font;
            label->Color = p.color;
            label->Alignment = p.alignment;
            label->Transparent = p.transparent;
            label->AutoSize = p.autoSize;
            label->SetBounds(p.left, p.top, p.width, p.height);
            label->FontChanged();
            label->SetCaption(p.caption);
            break;
        }
        case ComponentKind::Button: {
            auto* button = new TButton;
            made.reset(button);
            button->Caption = p.caption;
            button->Font = p.font;
            button->TControl::SetBounds(p.left, p.top, p.width, p.height);
            windowsToCreate_.emplace_back(button, parent);  // when the form first shows
            break;
        }
        case ComponentKind::ImageList: {
            auto* list = new TImageList;
            made.reset(list);
            list->Width = p.width;
            list->Height = p.height;
            if (p.images) {
                for (TImageList::Image& image : p.images()) list->Add(std::move(image));
            }
            break;
        }
        case ComponentKind::Timer: {
            auto* timer = new TTimer(hwnd_);  // fired by our WM_TIMER
            made.reset(timer);
            timers_.push_back(timer);
            timer->Interval = p.interval;
            timer->PhaseToSecond = p.phaseToSecond;
            if (p.enabled) timersToStart_.push_back(timer);  // armed in Loaded, once its event is wired
            break;
        }
        case ComponentKind::PopupMenu: {
            auto* menu = new TPopupMenu;
            made.reset(menu);
            menu->Owner = hwnd_;
            break;
        }
        case ComponentKind::MenuItem:
            break;
    }
    made->Name = p.name;
    if (auto* control = dynamic_cast<TControl*>(made.get())) {
        control->Hint = p.hint;
        control->ShowHint = p.showHint;
        control->Cursor = p.cursor;
        control->AccessibleRole = p.accessibleRole;
        control->AccessibleName = p.accessibleName ? p.accessibleName : L"";
        if (!dynamic_cast<TWinControl*>(control)) {
            control->SetVisible(p.visible);
            control->SetParent(parent);
        }
    }
    components_.push_back(std::move(made));
    return components_.back().get();
}

void TForm::BindMessage(UINT number, TMessageEvent handler) {
    if (number == AccessibleClickMessage()) {
        throw std::invalid_argument("a form's message binding takes the number of its links' default action");
    }
    messages_.emplace_back(number, std::move(handler));
    if (number == WM_DISPLAYCHANGE && !displayWatch_ && wine::Running()) {
        displayWatch_ = std::make_unique<wine::DisplayWatch>(hwnd_);
    }
}

TComponent* TForm::FindComponent(std::wstring_view name) const {
    for (const auto& c : components_) {
        if (c->Name == name) return c.get();
        if (auto* menu = dynamic_cast<TPopupMenu*>(c.get())) {
            for (std::size_t i = 0; i < menu->Count(); ++i) {
                if (menu->Items(i)->Name == name) return menu->Items(i);
            }
        }
    }
    return nullptr;
}

TButton* TForm::FirstButton() const {
    for (const auto& c : components_) {
        if (auto* button = dynamic_cast<TButton*>(c.get())) return button;
    }
    return nullptr;
}

void TForm::Loaded() {
    if (!popupMenuName_.empty()) PopupMenu = dynamic_cast<TPopupMenu*>(FindComponent(popupMenuName_));
    LayoutAlignedPanels();
    // Timers start once their events are wired.
    for (TTimer* timer : timersToStart_) timer->SetEnabled(true);
    timersToStart_.clear();
}

void TForm::CreateHints() {
    std::vector<TControl*> hinted;
    for (TControl* c : Controls()) {
        if (c->ShowHint && !c->Hint.empty()) hinted.push_back(c);
    }
    if (hinted.empty()) return;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Kept while the form lives: the tooltip's code is in it.
    commonControls_.reset(LoadLibraryW(L"comctl32.dll"));
    if (auto init = reinterpret_cast<InitFn>(
            reinterpret_cast<void*>(GetProcAddress(commonControls_.get(), "InitCommonControlsEx")))) {
        const INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        init(&icc);
    }
    // Owned by our window, so the system destroys it with that window: nothing of ours owns it.
    const HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                         hwnd_, nullptr, Instance(), nullptr);
    UINT id = 1;
    for (TControl* c : hinted) {
        TTTOOLINFOW ti{sizeof(ti), TTF_SUBCLASS, hwnd_, id++, c->BoundsRect(), nullptr,
                       const_cast<wchar_t*>(c->Hint.c_str()), 0, nullptr};
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void TForm::LayoutAlignedPanels() {
    const RECT client = ClientRect();
    for (const auto& c : components_) {
        auto* panel = dynamic_cast<TPanel*>(c.get());
        if (panel && panel->Align == alClient && panel->Parent() == this) {
            panel->SetBounds(0, 0, client.right, client.bottom);
        }
    }
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    // Same window, new frame: the handle the tray icon is registered with stays valid.
    SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(StyleFor(style) | (visible_ ? WS_VISIBLE : 0)));
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SyncBounds();
    LayoutAlignedPanels();
}

void TForm::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    SetWindowPos(hwnd_, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    wine::SettleTopmost(hwnd_, style == fsStayOnTop);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    // The position may come from the settings file, anywhere in the int range; the window's own
    // rectangle replaces this at once (Windows keeps it within -32768..32767).
    bounds_ = {left, top, kelvo::spanEnd(left, width), kelvo::spanEnd(top, height)};
    if (IsIconic(hwnd_)) {
        // A minimised window's own rectangle is its icon's; the place it comes back to is the
        // placement's normal rectangle. That may be kept relative to the work area, so it is moved
        // by as much as the place changes rather than set to screen coordinates.
        WINDOWPLACEMENT placement{sizeof(placement)};
        if (!GetWindowPlacement(hwnd_, &placement)) return;
        RECT& normal = placement.rcNormalPosition;
        OffsetRect(&normal, left - normalBounds_.left, top - normalBounds_.top);
        normal.right = normal.left + width;
        normal.bottom = normal.top + height;
        placement.flags = 0;
        placement.showCmd = IsWindowVisible(hwnd_) ? SW_SHOWMINNOACTIVE : SW_HIDE;
        SetWindowPlacement(hwnd_, &placement);
        normalBounds_ = bounds_;
        return;
    }
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SyncBounds();
}

void TForm::SyncBounds() {
    RECT r{};
    if (!IsIconic(hwnd_)) {
        if (!GetWindowRect(hwnd_, &r)) return;
        bounds_ = r;
        if (!IsZoomed(hwnd_)) normalBounds_ = r;
        return;
    }
    // A minimised window lies off the screen; its place is where it comes back to, so that is
    // what the form's bounds say and what the settings keep.
    bounds_ = normalBounds_;
}

RECT TForm::ClientRect() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
}

void TForm::CenterOnWorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + ((work.right - work.left) - Width()) / 2;
    const int top = work.top + ((work.bottom - work.top) - Height()) / 2;
    SetBounds(left, top, Width(), Height());
}

void TForm::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!visible) {
        wine::Hide(hwnd_);
        return;
    }
    if (!shownOnce_) {
        // Like the framework this mirrors, a form makes its system controls and hints when it is
        // first shown. Under the manifest the first of them loads the common controls, which cost
        // more memory than all the rest of the clock, whose About window may never be opened.
        for (const auto& [control, parent] : windowsToCreate_) control->CreateWindowIn(parent);
        windowsToCreate_.clear();
        CreateHints();
        if (position_ == poScreenCenter) CenterOnWorkArea();
    }
    shownOnce_ = true;
    // Like the framework this mirrors, showing the main form shows its owner, the application
    // window, first; OnShow is the place to hide that window again.
    if (Application && Application->MainForm == this) Application->ShowOwner();
    if (OnShow) OnShow(this);
    ShowWindow(hwnd_, SW_SHOW);
}

void TForm::Show() {
    const bool shown = visible_;
    SetVisible(true);
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    BringWindowToTop(hwnd_);
    if (shown) wine::Raise(hwnd_);
    SetForegroundWindow(hwnd_);
}

void TForm::Close() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (Application && Application->MainForm == this) Application->Terminate();
    else Hide();
}

void TForm::ShowContextMenu(LPARAM lParam) {
    if (!PopupMenu) return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (pt.x == -1 && pt.y == -1) {
        // From the keyboard (Shift+F10, the Menu key): open at the window, not at the pointer.
        // Both coordinates are -1; the upper half of a 64-bit lParam may hold anything.
        pt = {4, 4};
        ClientToScreen(hwnd_, &pt);
    }
    PopupMenu->Popup(pt.x, pt.y);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == AccessibleClickMessage()) {
        // Only a link of this form's, as it is now: the message may come from anywhere.
        for (const auto& c : components_) {
            auto* link = dynamic_cast<TControl*>(c.get());
            if (link && reinterpret_cast<WPARAM>(c.get()) == wParam && link->AccessibleRole == ROLE_SYSTEM_LINK &&
                link->OnClick) {
                link->OnClick(link);
            }
        }
        return 0;
    }
    switch (msg) {
        case WM_CLOSE:
            Close();
            return 0;
        case WM_QUERYENDSESSION: {
            bool canClose = true;
            if (OnCloseQuery) OnCloseQuery(this, canClose);
            return canClose ? TRUE : FALSE;
        }
        case WM_CONTEXTMENU:
            ShowContextMenu(lParam);
            return 0;
        case WM_SYSCOMMAND: {
            // The system's move and menu loops run in here; wine.h says what the two calls mend.
            const bool outerMoving = moving_;
            LRESULT result;
            {
                wine::MoveRelease release(hwnd_, wParam, moveRelease_, PressingButton());
                wine::MoveRelease* const outerRelease = std::exchange(moveRelease_, &release);
                const bool move = (wParam & 0xFFF0) == SC_MOVE;
                moving_ = outerMoving || move;
                const bool byMouse = move && (wParam & 0x000F);
                result = byMouse && !wine::DragStarted(hwnd_, PressingButton())
                             ? 0
                             : TWinControl::WndProc(msg, wParam, lParam);
                moving_ = outerMoving;
                moveRelease_ = outerRelease;
            }
            wine::HandOnQuit(Application && Application->Terminated());
            return result;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (moving_) {
                // The move loop holds the mouse, so this release reaches us wherever the pointer is:
                // it belongs to the move, not to the form (no OnMouseUp). A right one still asks for
                // the context menu.
                const LRESULT result = DefaultHandler(msg, wParam, lParam);
                if (moveRelease_) moveRelease_->Released(msg, lParam);
                return result;
            }
            break;
        case WM_ACTIVATE:
            // An activated form puts the focus on its first focusable control, as dialogs do, so
            // Space works on the OK button at once.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
                if (TButton* button = FirstButton(); button && button->Handle()) {
                    SetFocus(button->Handle());
                    return 0;
                }
            }
            break;
        case WM_WINDOWPOSCHANGED:
            SyncBounds();
            LayoutAlignedPanels();
            break;
        case WM_GETOBJECT:
            // The id arrives in the low 32 bits; any other id than the client's gets the default.
            if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
                if (const LRESULT answer = AnswerAccessibleObject(nullptr, hwnd_, wParam)) return answer;
            }
            break;
        case WM_TIMER:
            for (TTimer* timer : timers_) {
                if (timer->Id() == wParam && timer->Enabled()) {
                    timer->Fire();
                    // After the tick, which the face waits for.
                    if (displayWatch_) displayWatch_->Check();
                    return 0;
                }
            }
            break;
        case WM_COMMAND:
            // A button's click goes back to the button. Escape arrives as IDCANCEL, which no control
            // of ours answers to.
            if (HIWORD(wParam) == BN_CLICKED) {
                HWND from = reinterpret_cast<HWND>(lParam);
                if (!from) from = GetDlgItem(hwnd_, LOWORD(wParam));
                if (from && GetParent(from) == hwnd_) SendMessageW(from, kReflectedCommand, wParam, lParam);
            }
            return 0;
        default:
            // The program's own messages, bound in its form description.
            for (const auto& [number, handler] : messages_) {
                if (number == msg) {
                    TMessage m{msg, wParam, lParam, 0};
                    handler(m);
                    return m.Result;
                }
            }
            break;
    }
    // The rest as in every window of ours that paints itself: painting, cursor, mouse, default.
    return TWinControl::WndProc(msg, wParam, lParam);
}

}  // namespace winui
