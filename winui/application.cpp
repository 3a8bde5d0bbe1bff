// The application object: its window, the forms it owns, the message loop and the failure handler.
#include "winui/application.h"

#include <objbase.h>

#include <exception>
#include <utility>

#include "winui/platform.h"

namespace winui {

TApplication* Application = nullptr;

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this) Application = nullptr;
}

TApplication::ComApartment::~ComApartment() {
    if (entered_) CoUninitialize();
}

void TApplication::Initialize() {
    // The shell's hand-off may reach shell extensions through COM, which ShellExecuteW's
    // documentation says must be initialised, apartment-threaded, on the calling thread first.
    if (!com_.entered_) {
        com_.entered_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    }
    FormatSettings.LoadFromUserLocale();
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = &TApplication::WindowProc;
    wc.hInstance = Instance();
    wc.lpszClassName = L"KelvoApplication";
    RegisterClassExW(&wc);
    // Zero-sized and unowned: while visible it is only a taskbar button.
    handle_.reset(CreateWindowExW(0, wc.lpszClassName, title_.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                                  nullptr, Instance(), this));
}

LRESULT CALLBACK TApplication::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TApplication*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // A new taskbar comes with a new shell, which may bring the user's changed locale.
    static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == taskbarCreated && msg != 0) {
        FormatSettings.LoadFromUserLocale();
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        case WM_SETTINGCHANGE:
            FormatSettings.LoadFromUserLocale();
            break;
        case WM_TIMECHANGE:
            self->ResyncTimers();
            break;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) self->ResyncTimers();
            return TRUE;
        case WM_CLOSE:
            // The application window closes by closing the main form (its taskbar menu).
            if (self->MainForm) self->MainForm->Close();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void TApplication::ResyncTimers() {
    for (const auto& form : forms_) form->ResyncTimers();
}

void TApplication::Dispatch(MSG& msg) {
    // Tab, Enter and Space for forms with buttons; the clock window itself takes no such keys.
    // Only keys are asked about: under Wine the active window is a round trip to the server,
    // which every tick's messages would otherwise pay.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        const HWND active = GetActiveWindow();
        for (const auto& form : forms_) {
            if (active && form->Handle() == active && form->FirstButton() && IsDialogMessageW(active, &msg)) return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void TApplication::Run() {
    if (MainForm) MainForm->Show();
    MSG msg;
    while (!terminated_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        Dispatch(msg);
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
        Dispatch(msg);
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
    }
}

namespace {

std::wstring ShownMessage(const char* what) {
    std::wstring text;
    const int length = MultiByteToWideChar(CP_UTF8, 0, what, -1, nullptr, 0);  // with the terminator
    if (length > 1) {
        text.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, 0, what, -1, text.data(), length);
        text.resize(static_cast<std::size_t>(length - 1));
    }
    if (text.size() > kShownMessageLength) {
        // Cut between characters, not inside a surrogate pair, and say that more followed.
        std::size_t cut = kShownMessageLength - 1;
        if (IS_LOW_SURROGATE(text[cut])) --cut;
        text.resize(cut);
        text += L'\u2026';
    }
    return text.empty() ? L"An unexpected error occurred." : text;
}

}  // namespace

void TApplication::HandleException() {
    std::wstring text = L"An unexpected error occurred.";
    try {
        throw;
    } catch (const std::exception& e) {
        text = ShownMessage(e.what());
    } catch (...) {
    }
    MessageBoxW(MainForm ? MainForm->Handle() : nullptr, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace winui
