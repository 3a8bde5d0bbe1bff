// The application object: its own hidden top-level window, which owns every form, the forms it
// made, and the message loop.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "winui/form.h"
#include "winui/handles.h"

namespace winui {

class TApplication;
extern TApplication* Application;  // the one application object, while it lives

// The failure handler shows a message (UTF-8) whole up to this many characters; a longer one is
// cut between characters and ends with an ellipsis there.
inline constexpr std::size_t kShownMessageLength = 1024;

class TApplication {
public:
    TApplication() { Application = this; }
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();
    void SetTitle(const std::wstring& title) {
        title_ = title;
        if (handle_) SetWindowTextW(handle_.get(), title_.c_str());
    }
    // The application's own top-level window, which owns every form.
    HWND Handle() const { return handle_.get(); }
    TForm* MainForm = nullptr;

    // Makes a form from its class's description and sets `ref` before its OnCreate runs.
    template <class F>
    void CreateForm(F*& ref) {
        auto owned = std::make_unique<F>();
        F* form = owned.get();
        forms_.push_back(std::move(owned));
        ref = form;
        Realize(*form, F::Description());
        form->DoCreate();
        if (!MainForm) MainForm = form;
    }

    // Shows the main form and dispatches messages until Terminate; then destroys the forms.
    void Run();
    void Terminate() {
        terminated_ = true;
        PostQuitMessage(0);
    }
    bool Terminated() const { return terminated_; }
    // Handles the messages waiting now; for tests and long operations.
    void ProcessMessages();
    // Destroys the forms, last created first, each after its OnDestroy.
    void DestroyForms();
    // The application-wide handler for a failure no guarded step caught, called inside a catch
    // block: says what went wrong.
    void HandleException();
    // Hides or shows the application window, which carries a taskbar button while visible.
    void ShowOwner() {
        if (handle_) ShowWindow(handle_.get(), SW_SHOWNOACTIVATE);
    }

private:
    // COM on the user-interface thread, from Initialize until the application has gone.
    struct ComApartment {
        bool entered_ = false;
        ~ComApartment();
    };
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void ResyncTimers();
    void Dispatch(MSG& msg);  // dialog keys first, for forms with buttons
    ComApartment com_;  // first, so that it is released last
    std::wstring title_;
    UniqueWindow handle_;
    std::vector<std::unique_ptr<TForm>> forms_;
    bool terminated_ = false;
};

}  // namespace winui
