// Forms, their descriptions, and the application object that owns them.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "winui/controls.h"
#include "winui/menus.h"

namespace winui {

enum TBorderStyle { bsNone, bsSingle };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TMessageEvent = std::function<void(TMessage& Message)>;

// ---- descriptions: the designed properties of a window and its components, as data ---------

enum class ComponentKind { Panel, Image, Label, Button, ImageList, Timer, PopupMenu, MenuItem };

struct ComponentProps {
    ComponentKind kind;
    const wchar_t* name;
    const wchar_t* parent = nullptr;  // controls: windowed parent, nullptr for the form; items: the menu
    int left = 0, top = 0, width = 0, height = 0;
    TAlign align = alNone;
    TColor color = clBtnFace;
    const wchar_t* caption = L"";
    TFont font{};
    TAlignment alignment = taLeftJustify;
    bool transparent = false;
    bool autoSize = false;
    bool stretch = false;
    bool visible = true;
    const wchar_t* picture = nullptr;  // BITMAP resource shown by an image
    const wchar_t* hint = L"";
    bool showHint = false;
    TCursor cursor = crDefault;
    bool autoCheck = false, checked = false, radioItem = false;  // menu items
    int groupIndex = 0;
    unsigned interval = 1000;  // timer
    bool enabled = true;
    bool phaseToSecond = false;
    std::vector<TImageList::Image> (*images)() = nullptr;  // image list contents
};

template <class F>
using FieldRef = std::variant<std::monostate, TPanel* F::*, TImage* F::*, TLabel* F::*, TButton* F::*,
                              TImageList* F::*, TTimer* F::*, TPopupMenu* F::*, TMenuItem* F::*>;

template <class F>
struct ComponentDescription {
    ComponentProps props;
    FieldRef<F> field{};
    void (F::*onClick)(TObject*) = nullptr;
    void (F::*onMouseDown)(TObject*, TMouseButton, TShiftState, int, int) = nullptr;
    void (F::*onTimer)(TObject*) = nullptr;
};

struct FormProps {
    const wchar_t* name;
    const wchar_t* caption = L"";
    TColor color = clBtnFace;
    int clientWidth = 0, clientHeight = 0;
    int left = 0, top = 0;
    TBorderStyle borderStyle = bsSingle;
    bool systemMenu = true;  // the only border icon we use: close button and window menu
    TFormStyle formStyle = fsNormal;
    TPosition position = poDesigned;
    TFont font{};
    const wchar_t* icon = nullptr;  // ICON resource
    const wchar_t* hint = L"";
    const wchar_t* popupMenu = nullptr;
};

template <class F>
struct MessageBinding {
    UINT number;                    // or 0 with a registered message name
    const wchar_t* registeredName;  // RegisterWindowMessage name, or nullptr
    void (F::*handler)(TMessage&);
};

template <class F>
struct FormDescription {
    FormProps props;
    void (F::*onCreate)(TObject*) = nullptr;
    void (F::*onShow)(TObject*) = nullptr;
    void (F::*onMouseDown)(TObject*, TMouseButton, TShiftState, int, int) = nullptr;
    void (F::*onMouseUp)(TObject*, TMouseButton, TShiftState, int, int) = nullptr;
    void (F::*onCloseQuery)(TObject*, bool&) = nullptr;
    void (F::*onClose)(TObject*, TCloseAction&) = nullptr;
    void (F::*onDestroy)(TObject*) = nullptr;
    std::vector<ComponentDescription<F>> components;
    std::vector<MessageBinding<F>> messages;
};

// ---- the form --------------------------------------------------------------------------------

class TForm : public TWinControl {
public:
    TForm() = default;
    ~TForm() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return position_; }

    // Outer bounds in screen pixels, frame and title bar included.
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const;
    int ClientHeight() const;

    HICON Icon() const { return iconSmall_.get(); }
    TPopupMenu* PopupMenu = nullptr;

    // Close asks OnCloseQuery, then runs OnClose; the main form's close ends the application,
    // any other form is hidden.
    void Close();
    void Show();
    void Hide() { SetVisible(false); }
    void SetVisible(bool visible) override;

    TNotifyEvent OnCreate, OnShow, OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    TComponent* FindComponent(std::wstring_view name) const;
    bool HasFocusableControls() const;
    TButton* FirstButton() const;  // the first focusable control, or nullptr

    // Used while a description is realised and by the application object.
    void Load(const FormProps& props);
    TComponent* AddComponent(const ComponentProps& props);
    void BindMessage(UINT number, TMessageEvent handler);
    void Loaded();  // after the components: hints and layout
    void DoCreate();
    void DoDestroy();

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PaintBackground(HDC dc, const RECT& client) override;

private:
    DWORD StyleFor(TBorderStyle style) const;
    void SyncBounds();
    void LayoutAlignedPanels();
    void ShowContextMenu(LPARAM lParam);
    void CenterOnWorkArea();
    void CreateHints();

    std::wstring caption_;
    std::wstring popupMenuName_;
    TBorderStyle borderStyle_ = bsSingle;
    bool systemMenu_ = true;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    bool shownOnce_ = false;
    UINT moveEndingRelease_ = 0;  // WM_RBUTTONUP or WM_MBUTTONUP while a move begun by that button runs
    bool moveEndPosted_ = false;
    UniqueIcon iconSmall_, iconBig_;
    bool moving_ = false;  // inside the system's move loop
    std::vector<std::unique_ptr<TComponent>> components_;
    std::map<UINT, TMessageEvent> messageHandlers_;
    std::vector<TTimer*> timersToStart_;
    std::vector<std::pair<TButton*, TWinControl*>> windowsToCreate_;
};

// Builds `form` from its description: the window, then every component with its properties,
// its place in a field of the form and its event wiring. Nothing of it runs form code.
template <class F>
void Realize(F& form, const FormDescription<F>& d) {
    static_assert(std::is_base_of_v<TForm, F>);
    form.Load(d.props);
    auto bind0 = [&form](void (F::*h)(TObject*)) -> TNotifyEvent {
        if (!h) return {};
        return [&form, h](TObject* s) { (form.*h)(s); };
    };
    auto bindMouse = [&form](void (F::*h)(TObject*, TMouseButton, TShiftState, int, int)) -> TMouseEvent {
        if (!h) return {};
        return [&form, h](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { (form.*h)(s, b, sh, x, y); };
    };
    for (const ComponentDescription<F>& c : d.components) {
        TComponent* made = form.AddComponent(c.props);
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (!std::is_same_v<M, std::monostate>) {
                    using T = std::remove_pointer_t<std::remove_reference_t<decltype(form.*member)>>;
                    form.*member = dynamic_cast<T*>(made);
                }
            },
            c.field);
        if (auto* control = dynamic_cast<TControl*>(made)) {
            control->OnClick = bind0(c.onClick);
            control->OnMouseDown = bindMouse(c.onMouseDown);
        } else if (auto* item = dynamic_cast<TMenuItem*>(made)) {
            item->OnClick = bind0(c.onClick);
        } else if (auto* timer = dynamic_cast<TTimer*>(made)) {
            timer->OnTimer = bind0(c.onTimer);
        }
    }
    form.OnCreate = bind0(d.onCreate);
    form.OnShow = bind0(d.onShow);
    form.OnDestroy = bind0(d.onDestroy);
    form.OnMouseDown = bindMouse(d.onMouseDown);
    form.OnMouseUp = bindMouse(d.onMouseUp);
    if (d.onCloseQuery) form.OnCloseQuery = [&form, h = d.onCloseQuery](TObject* s, bool& c) { (form.*h)(s, c); };
    if (d.onClose) form.OnClose = [&form, h = d.onClose](TObject* s, TCloseAction& a) { (form.*h)(s, a); };
    for (const MessageBinding<F>& m : d.messages) {
        const UINT number = m.registeredName ? RegisterWindowMessageW(m.registeredName) : m.number;
        form.BindMessage(number, [&form, h = m.handler](TMessage& msg) { (form.*h)(msg); });
    }
    form.Loaded();
}

// ---- the application object ------------------------------------------------------------------

class TApplication;
extern TApplication* Application;

class TApplication {
public:
    TApplication() { Application = this; }
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();
    const std::wstring& Title() const { return title_; }
    void SetTitle(const std::wstring& title);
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
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the messages waiting now; for tests and long operations.
    void ProcessMessages();
    // Destroys the forms, last created first, each after its OnDestroy.
    void DestroyForms();
    // The application-wide handler for a failure no guarded step caught: says what went wrong.
    void HandleException();
    // Hides or shows the application window, which carries a taskbar button while visible.
    void ShowOwner();

private:
    static LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool HandleDialogKeys(MSG& msg);
    std::wstring title_;
    UniqueWindow handle_;
    std::vector<std::unique_ptr<TForm>> forms_;
    bool terminated_ = false;
};

extern TApplication* Application;

}  // namespace winui
