#include "winui/forms.h"

#include <commctrl.h>
#include <windowsx.h>

#include <exception>
#include <utility>

#include "winui/platform.h"
#include "winui/wine.h"

namespace winui {

TApplication* Application = nullptr;

namespace {
HINSTANCE Instance() { return GetModuleHandleW(nullptr); }
}  // namespace

// ---- TForm -------------------------------------------------------------------------------------

TForm::~TForm() {
    // The components hold no windows of their own except the panel and button, which are
    // children of ours: destroy them before our window goes.
    components_.clear();
    DestroyHandle();
}

DWORD TForm::StyleFor(TBorderStyle style) const {
    DWORD s = WS_POPUP | WS_CLIPCHILDREN;
    if (style == bsSingle) {
        s |= WS_CAPTION;
        if (systemMenu_) s |= WS_SYSMENU;
    }
    return s;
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
    visible_ = false;

    RECT outer{0, 0, p.clientWidth, p.clientHeight};
    const DWORD exStyle = formStyle_ == fsStayOnTop ? WS_EX_TOPMOST : 0;
    AdjustWindowRectEx(&outer, StyleFor(borderStyle_), FALSE, exStyle);
    bounds_ = {p.left, p.top, p.left + (outer.right - outer.left), p.top + (outer.bottom - outer.top)};
    CreateHandle(StyleFor(borderStyle_), exStyle, Application ? Application->Handle() : nullptr, caption_.c_str());

    if (p.icon) {
        iconSmall_.reset(static_cast<HICON>(LoadImageW(Instance(), p.icon, IMAGE_ICON, 16, 16, 0)));
        iconBig_.reset(static_cast<HICON>(LoadImageW(Instance(), p.icon, IMAGE_ICON, 32, 32, 0)));
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_.get()));
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_.get()));
    }
}

TComponent* TForm::AddComponent(const ComponentProps& p) {
    TWinControl* parent = this;
    if (p.parent && p.kind != ComponentKind::MenuItem) {
        parent = dynamic_cast<TWinControl*>(FindComponent(p.parent));
        if (!parent) parent = this;
    }
    std::unique_ptr<TComponent> made;
    switch (p.kind) {
        case ComponentKind::Panel: {
            auto panel = std::make_unique<TPanel>();
            panel->Align = p.align;
            panel->Color = p.color;
            panel->TControl::SetBounds(p.left, p.top, p.width, p.height);
            panel->CreateWindowIn(parent);
            made = std::move(panel);
            break;
        }
        case ComponentKind::Image: {
            auto image = std::make_unique<TImage>();
            image->Transparent = p.transparent;
            image->Stretch = p.stretch;
            image->AutoSize = p.autoSize;
            image->SetBounds(p.left, p.top, p.width, p.height);
            if (p.picture && image->Picture()->Bitmap()->LoadFromResource(p.picture) && p.autoSize) {
                image->SetBounds(p.left, p.top, image->Picture()->Bitmap()->Width(),
                                 image->Picture()->Bitmap()->Height());
            }
            made = std::move(image);
            break;
        }
        case ComponentKind::Label: {
            auto label = std::make_unique<TLabel>();
            label->Font = p.font;
            label->Color = p.color;
            label->Alignment = p.alignment;
            label->Transparent = p.transparent;
            label->AutoSize = p.autoSize;
            label->SetBounds(p.left, p.top, p.width, p.height);
            label->FontChanged();
            label->SetCaption(p.caption);
            made = std::move(label);
            break;
        }
        case ComponentKind::Button: {
            auto button = std::make_unique<TButton>();
            button->Caption = p.caption;
            button->Font = p.font;
            button->TControl::SetBounds(p.left, p.top, p.width, p.height);
            windowsToCreate_.emplace_back(button.get(), parent);  // when the form first shows
            made = std::move(button);
            break;
        }
        case ComponentKind::ImageList: {
            auto list = std::make_unique<TImageList>();
            list->Width = p.width;
            list->Height = p.height;
            if (p.images) {
                for (TImageList::Image& image : p.images()) list->Add(std::move(image));
            }
            made = std::move(list);
            break;
        }
        case ComponentKind::Timer: {
            auto timer = std::make_unique<TTimer>();
            timer->Interval = p.interval;
            timer->PhaseToSecond = p.phaseToSecond;
            made = std::move(timer);  // armed in Loaded, once its event is wired
            break;
        }
        case ComponentKind::PopupMenu: {
            auto menu = std::make_unique<TPopupMenu>();
            menu->Owner = hwnd_;
            made = std::move(menu);
            break;
        }
        case ComponentKind::MenuItem: {
            auto* menu = dynamic_cast<TPopupMenu*>(FindComponent(p.parent ? p.parent : L""));
            if (!menu) return nullptr;
            TMenuItem* item = menu->Add({p.name, p.caption, p.autoCheck, p.checked, p.radioItem, p.groupIndex});
            return item;  // owned by its menu
        }
    }
    made->Name = p.name;
    if (auto* control = dynamic_cast<TControl*>(made.get())) {
        control->Hint = p.hint;
        control->ShowHint = p.showHint;
        control->Cursor = p.cursor;
        if (!dynamic_cast<TWinControl*>(control)) {
            control->SetVisible(p.visible);
            control->SetParent(parent);
        }
    }
    if (p.kind == ComponentKind::Timer && p.enabled) timersToStart_.push_back(static_cast<TTimer*>(made.get()));
    components_.push_back(std::move(made));
    return components_.back().get();
}

void TForm::BindMessage(UINT number, TMessageEvent handler) { messageHandlers_[number] = std::move(handler); }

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

bool TForm::HasFocusableControls() const { return FirstButton() != nullptr; }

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
    const HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    if (auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))) {
        const INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        init(&icc);
    }
    // Owned by our window, so the system destroys it with that window: nothing of ours owns it.
    const HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                         hwnd_, nullptr, Instance(), nullptr);
    UINT id = 1;
    for (TControl* c : hinted) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = hwnd_;
        ti.uId = id++;
        ti.rect = c->BoundsRect();
        ti.lpszText = const_cast<wchar_t*>(c->Hint.c_str());
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void TForm::LayoutAlignedPanels() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    for (const auto& c : components_) {
        auto* panel = dynamic_cast<TPanel*>(c.get());
        if (panel && panel->Align == alClient && panel->Parent() == this) {
            panel->SetBounds(0, 0, client.right, client.bottom);
        }
    }
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TForm::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    SetWindowTextW(hwnd_, caption_.c_str());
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
    bounds_ = {left, top, left + width, top + height};
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SyncBounds();
}

void TForm::SyncBounds() {
    RECT r{};
    if (GetWindowRect(hwnd_, &r)) bounds_ = r;
}

int TForm::ClientWidth() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r.right;
}

int TForm::ClientHeight() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r.bottom;
}

void TForm::PaintBackground(HDC dc, const RECT& client) { TWinControl::PaintBackground(dc, client); }

void TForm::CenterOnWorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + ((work.right - work.left) - Width()) / 2;
    const int top = work.top + ((work.bottom - work.top) - Height()) / 2;
    SetBounds(left, top, Width(), Height());
}

void TForm::Show() {
    SetVisible(true);
    SetForegroundWindow(hwnd_);
    BringWindowToTop(hwnd_);
}

void TForm::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!visible) {
        ShowWindow(hwnd_, SW_HIDE);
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
    if (lParam == -1) {
        // From the keyboard (Shift+F10, the Menu key): open at the window, not at the pointer.
        pt = {4, 4};
        ClientToScreen(hwnd_, &pt);
    }
    PopupMenu->Popup(pt.x, pt.y);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto it = messageHandlers_.find(msg); it != messageHandlers_.end()) {
        TMessage m{msg, wParam, lParam, 0};
        it->second(m);
        return m.Result;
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
            // The system's move loop ends only on a left release, Return or Escape. A move begun by
            // a right or middle press would go on after that button is up, the window following the
            // mouse until the next left click; so its own release ends it (below).
            const UINT outerRelease = moveEndingRelease_;
            const bool outerMoving = moving_;
            const bool move = (wParam & 0xFFF0) == SC_MOVE;
            if (move && (wParam & 0x000F) && GetKeyState(VK_LBUTTON) >= 0) {
                moveEndingRelease_ = GetKeyState(VK_RBUTTON) < 0 ? WM_RBUTTONUP
                                     : GetKeyState(VK_MBUTTON) < 0 ? WM_MBUTTONUP : 0;
            }
            moving_ = outerMoving || move;
            const bool byMouse = move && (wParam & 0x000F);
            const LRESULT result =
                byMouse && !wine::DragStarted(hwnd_) ? 0 : TWinControl::WndProc(msg, wParam, lParam);
            moving_ = outerMoving;
            if (std::exchange(moveEndPosted_, false)) {
                // Ended otherwise: the left release posted below must not reach the window later.
                MSG stale;
                PeekMessageW(&stale, hwnd_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE | PM_QS_POSTMESSAGE);
            }
            moveEndingRelease_ = outerRelease;
            // Wine's move and size loops end on WM_QUIT and swallow it. The menu a right release
            // opens, and a close chosen in it, run inside that loop: hand the quit on, or the
            // program would go on running.
            if (Application && Application->Terminated()) PostQuitMessage(0);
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
                if (msg == moveEndingRelease_) {
                    // Then a left release posted to ourselves, which the move loop takes as the
                    // next message, ends the move.
                    moveEndingRelease_ = 0;
                    moveEndPosted_ = PostMessageW(hwnd_, WM_LBUTTONUP, 0, lParam) != FALSE;
                }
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
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                // Escape arrives as IDCANCEL, which no control of ours answers to.
                for (const auto& c : components_) {
                    auto* button = dynamic_cast<TButton*>(c.get());
                    if (button && button->ControlId == LOWORD(wParam) && button->OnClick) {
                        button->OnClick(button);
                        return 0;
                    }
                }
            }
            return 0;
        default:
            break;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}

// ---- TApplication ------------------------------------------------------------------------------

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    FormatSettings.LoadFromUserLocale();
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = &TApplication::AppWindowProc;
    wc.hInstance = Instance();
    wc.lpszClassName = L"KelvoApplication";
    RegisterClassExW(&wc);
    // Zero-sized and unowned: while visible it is only a taskbar button.
    handle_.reset(CreateWindowExW(0, wc.lpszClassName, title_.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                                  nullptr, Instance(), nullptr));
    SetWindowLongPtrW(handle_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TApplication::SetTitle(const std::wstring& title) {
    title_ = title;
    if (handle_) SetWindowTextW(handle_.get(), title_.c_str());
}

void TApplication::ShowOwner() {
    if (handle_) ShowWindow(handle_.get(), SW_SHOWNOACTIVATE);
}

LRESULT CALLBACK TApplication::AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A new taskbar comes with a new shell, which may bring the user's changed locale.
    static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    if (msg == taskbarCreated && msg != 0) {
        FormatSettings.LoadFromUserLocale();
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_SETTINGCHANGE:
            FormatSettings.LoadFromUserLocale();
            break;
        case WM_TIMECHANGE:
            TTimer::ResyncAll();
            break;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) TTimer::ResyncAll();
            return TRUE;
        case WM_CLOSE:
            // The application window closes by closing the main form (its taskbar menu).
            if (Application && Application->MainForm) Application->MainForm->Close();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

bool TApplication::HandleDialogKeys(MSG& msg) {
    // Tab, Enter and Space for forms with buttons; the clock window itself takes no such keys.
    HWND active = GetActiveWindow();
    if (!active) return false;
    for (const auto& form : forms_) {
        if (form->Handle() == active && form->HasFocusableControls()) return IsDialogMessageW(active, &msg) != 0;
    }
    return false;
}

void TApplication::Run() {
    if (MainForm) MainForm->Show();
    MSG msg;
    while (!terminated_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (HandleDialogKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyForms();
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        if (HandleDialogKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        std::unique_ptr<TForm> form = std::move(forms_.back());
        forms_.pop_back();
        try {
            form->DoDestroy();
        } catch (...) {
            HandleException();
        }
        if (MainForm == form.get()) MainForm = nullptr;
        form.reset();
    }
}

void TApplication::HandleException() {
    wchar_t text[512] = L"An unexpected error occurred.";
    try {
        throw;
    } catch (const std::exception& e) {
        MultiByteToWideChar(CP_UTF8, 0, e.what(), -1, text, 512);
    } catch (...) {
    }
    MessageBoxW(MainForm ? MainForm->Handle() : nullptr, text, title_.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace winui
