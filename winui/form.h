// Forms and their descriptions: the designed window and its components as data, and the form
// that realises one.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "winui/accessible.h"
#include "winui/popup_menu.h"
#include "winui/timer.h"
#include "winui/wincontrol.h"
#include "winui/wine.h"
#include "winui/wine_display.h"

namespace winui {

enum TBorderStyle { bsNone, bsSingle };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };
enum TCloseAction { caNone, caHide };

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
    bool transparent = false, autoSize = false, stretch = false, visible = true;
    const wchar_t* picture = nullptr;  // BITMAP resource shown by an image
    const wchar_t* hint = L"";
    bool showHint = false;
    TCursor cursor = crDefault;
    bool autoCheck = false, checked = false, radioItem = false;  // menu items
    int groupIndex = 0;
    unsigned interval = 1000;  // timer
    bool enabled = true, phaseToSecond = false;
    std::vector<TImageList::Image> (*images)() = nullptr;  // image list contents
    // For screen readers: the control's role (0: not shown to them) and a name (a label's default: its caption).
    LONG accessibleRole = 0;
    const wchar_t* accessibleName = nullptr;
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
    const wchar_t* icon = nullptr;  // ICON resource
    const wchar_t* hint = L"";
    const wchar_t* popupMenu = nullptr;
    LONG accessibleRole = 0;  // the client's role for screen readers; 0: the system's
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
    // What a screen reader reads after the caption as the client's name: what the form shows.
    std::wstring (F::*accessibleText)() const = nullptr;
    std::vector<ComponentDescription<F>> components;
    std::vector<MessageBinding<F>> messages;
};

// ---- the form --------------------------------------------------------------------------------

class TForm : public TWinControl {
public:
    ~TForm() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption) {
        caption_ = caption;
        SetWindowTextW(hwnd_, caption_.c_str());
    }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);

    // Outer bounds in screen pixels, frame and title bar included.
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const { return ClientRect().right; }
    int ClientHeight() const { return ClientRect().bottom; }
    // The outer size that gives a client area of clientWidth x clientHeight once the border is
    // `style`, with the frame and caption the system draws now.
    SIZE OuterSizeFor(TBorderStyle style, int clientWidth, int clientHeight) const;

    HICON Icon() const { return iconSmall_.get(); }
    TPopupMenu* PopupMenu = nullptr;

    // Close asks OnCloseQuery, then runs OnClose; the main form's close ends the application,
    // any other form is hidden.
    void Close();
    // Shows the form, or brings it back and to the front when it is already shown, and activates it.
    void Show();
    void SetVisible(bool visible) override;

    TNotifyEvent OnCreate, OnShow, OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    // What the form shows, for a screen reader, asked for when one reads it; empty: nothing more
    // than the caption.
    std::function<std::wstring()> AccessibleText;
    // The answer to a WM_GETOBJECT for the client object of the form (`control` nullptr) or of
    // one of its windowed controls, `hwnd` being that control's window; 0: the default handling's.
    LRESULT AnswerAccessibleObject(TControl* control, HWND hwnd, WPARAM wParam) {
        return AnswerClientObject(accessible_, hwnd, wParam, control);
    }

    TComponent* FindComponent(std::wstring_view name) const;
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }
    TButton* FirstButton() const;  // the first focusable control, or nullptr

    // Used while a description is realised and by the application object.
    void Load(const FormProps& props);
    TComponent* AddComponent(const ComponentProps& props);
    // Refuses (std::invalid_argument) a number the form answers itself for its accessible objects.
    void BindMessage(UINT number, TMessageEvent handler);
    // Arms each of the form's timers again from now.
    void ResyncTimers() {
        for (TTimer* timer : timers_) timer->Resync();
    }
    void Loaded();  // after the components: hints and layout
    void DoCreate() {
        if (OnCreate) OnCreate(this);
    }
    void DoDestroy() {
        if (OnDestroy) OnDestroy(this);
    }

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD StyleFor(TBorderStyle style) const;
    DWORD ExStyleFor(DWORD style) const;
    RECT ClientRect() const;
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
    // The window's rectangle the last time it was neither minimised nor maximised: where a
    // minimised window comes back to.
    RECT normalBounds_{};
    wine::MoveRelease* moveRelease_ = nullptr;  // while a WM_SYSCOMMAND runs
    UniqueIcon iconSmall_, iconBig_;
    UniqueLibrary commonControls_;  // loaded for the hints, kept while their tooltip may live
    bool moving_ = false;  // inside the system's move loop
    std::vector<std::unique_ptr<TComponent>> components_;
    // Made with the form, so that an object asked for at any time, even while the window goes,
    // shares the link the destructor cuts.
    std::shared_ptr<AccessibleLink> accessible_ = std::make_shared<AccessibleLink>(AccessibleLink{this});
    // The program's own messages from its description, answered after the form's.
    std::vector<std::pair<UINT, TMessageEvent>> messages_;
    std::unique_ptr<wine::DisplayWatch> displayWatch_;  // for a form that answers WM_DISPLAYCHANGE
    std::vector<TTimer*> timers_;
    std::vector<TTimer*> timersToStart_;
    std::vector<std::pair<TButton*, TWinControl*>> windowsToCreate_;
};

// An event bound to a method of `form`; empty for no method.
template <class F, class... A>
std::function<void(A...)> Bind(F& form, void (F::*method)(A...)) {
    if (!method) return {};
    return [&form, method](A... a) { (form.*method)(a...); };
}

// Builds `form` from its description: the window, then every component with its properties,
// its place in a field of the form and its event wiring. Nothing of it runs form code.
template <class F>
void Realize(F& form, const FormDescription<F>& d) {
    static_assert(std::is_base_of_v<TForm, F>);
    form.Load(d.props);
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
            control->OnClick = Bind(form, c.onClick);
            control->OnMouseDown = Bind(form, c.onMouseDown);
        } else if (auto* item = dynamic_cast<TMenuItem*>(made)) {
            item->OnClick = Bind(form, c.onClick);
        } else if (auto* timer = dynamic_cast<TTimer*>(made)) {
            timer->OnTimer = Bind(form, c.onTimer);
        }
    }
    form.OnCreate = Bind(form, d.onCreate);
    form.OnShow = Bind(form, d.onShow);
    form.OnDestroy = Bind(form, d.onDestroy);
    form.OnMouseDown = Bind(form, d.onMouseDown);
    form.OnMouseUp = Bind(form, d.onMouseUp);
    form.OnCloseQuery = Bind(form, d.onCloseQuery);
    form.OnClose = Bind(form, d.onClose);
    if (d.accessibleText) form.AccessibleText = [&form, m = d.accessibleText] { return (form.*m)(); };
    for (const MessageBinding<F>& m : d.messages) {
        form.BindMessage(m.registeredName ? RegisterWindowMessageW(m.registeredName) : m.number, Bind(form, m.handler));
    }
    form.Loaded();
}

}  // namespace winui
