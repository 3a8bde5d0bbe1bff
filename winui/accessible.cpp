// The client object of a form for screen readers (Active Accessibility): the form's role and name,
// its described controls as children in reading order, and the standard object for the rest; and
// the object of a windowed control of the form: its role, and the standard object for the rest.
#include "winui/accessible.h"

#include <oleacc.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "winui/accessible_count.h"
#include "winui/form.h"

namespace winui {

namespace {

std::atomic<long> liveObjects{0};

// The rectangle a control covers on the screen.
RECT ScreenRect(const TControl& control) {
    RECT r{};
    if (auto* windowed = dynamic_cast<const TWinControl*>(&control)) {
        GetWindowRect(windowed->Handle(), &r);
        return r;
    }
    r = control.BoundsRect();
    if (control.Parent()) MapWindowPoints(control.Parent()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HWND WindowOf(const TControl* control) {
    auto* windowed = dynamic_cast<const TWinControl*>(control);
    return windowed ? windowed->Handle() : nullptr;
}

HRESULT PutText(BSTR* out, const std::wstring& text) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A control with a default action of ours: a link with a click handler.
bool IsLink(const TControl* control) { return control->AccessibleRole == ROLE_SYSTEM_LINK && control->OnClick; }

// Of the rectangles `places`, the index of the nearest one that lies wholly beyond the one at
// `from` in `direction` (a spatial NAVDIR_*) and across from it (sharing some of its columns for
// up and down, some of its rows for left and right); nearer across the other axis wins a tie.
// -1: none.
long NearestBeside(const std::vector<RECT>& places, std::size_t fromIndex, long direction) {
    const RECT from = places[fromIndex];
    long best = -1, bestGap = LONG_MAX, bestOffset = LONG_MAX;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i == fromIndex) continue;
        const RECT& r = places[i];
        const bool vertical = direction == NAVDIR_UP || direction == NAVDIR_DOWN;
        long gap = 0;
        switch (direction) {
            case NAVDIR_DOWN: gap = r.top - from.bottom; break;
            case NAVDIR_UP: gap = from.top - r.bottom; break;
            case NAVDIR_RIGHT: gap = r.left - from.right; break;
            case NAVDIR_LEFT: gap = from.left - r.right; break;
            default: return -1;
        }
        const bool across = vertical ? r.left < from.right && from.left < r.right
                                     : r.top < from.bottom && from.top < r.bottom;
        if (gap < 0 || !across) continue;
        const long offset = vertical ? std::labs((r.left + r.right) - (from.left + from.right))
                                     : std::labs((r.top + r.bottom) - (from.top + from.bottom));
        if (gap < bestGap || (gap == bestGap && offset < bestOffset)) {
            best = static_cast<long>(i);
            bestGap = gap;
            bestOffset = offset;
        }
    }
    return best;
}

// A COM object is deleted only by its own Release, never through an interface pointer, so the
// interface's destructor need not be virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// What every object of ours has: COM's identity and count, the link to its form, its window and
// the system's standard object for that window.
class ObjectBase : public IAccessible {
public:
    ObjectBase(std::shared_ptr<AccessibleLink> link, HWND hwnd, IAccessible* standard)
        : link_(std::move(link)), hwnd_(hwnd), standard_(standard) {
        ++liveObjects;
    }
    virtual ~ObjectBase() {
        standard_->Release();
        --liveObjects;
    }
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    // ---- IUnknown, IDispatch ----
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    // Clients call the object's methods directly; there is no type information to script them.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    // No exception may cross back into the client.
    template <class Body>
    static HRESULT Guard(Body body) {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }
    static void Clear(BSTR* out) { *out = nullptr; }
    static void Clear(VARIANT* out) { VariantInit(out); }

    LONG refs_ = 1;
    std::shared_ptr<AccessibleLink> link_;
    HWND hwnd_;
    IAccessible* standard_;
};

// A windowed control of a form, such as a push button: the role its description gives, a press
// as its default action where it is a button, and the system's standard object for the rest.
class ControlObject final : public ObjectBase {
public:
    ControlObject(std::shared_ptr<AccessibleLink> link, HWND hwnd, IAccessible* standard, TControl* control)
        : ObjectBase(std::move(link), hwnd, standard), control_(control) {}

    STDMETHODIMP get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        return Connected() ? standard_->get_accParent(parent) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return Connected() ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accChild(VARIANT, IDispatch** child) override {
        if (!child) return E_POINTER;
        *child = nullptr;
        return Connected() ? E_INVALIDARG : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        VariantInit(end);
        return Self(start, [&] { return standard_->accNavigate(direction, start, end); });
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT* at) override {
        if (!at) return E_POINTER;
        VariantInit(at);
        return Connected() ? standard_->accHitTest(x, y, at) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        return Connected() ? standard_->get_accFocus(focus) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        return Connected() ? standard_->get_accSelection(selection) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accName(VARIANT id, BSTR* name) override { return Pass(id, name, &IAccessible::get_accName); }
    STDMETHODIMP get_accValue(VARIANT id, BSTR* value) override { return Pass(id, value, &IAccessible::get_accValue); }
    STDMETHODIMP get_accDescription(VARIANT id, BSTR* description) override {
        return Pass(id, description, &IAccessible::get_accDescription);
    }
    STDMETHODIMP get_accHelp(VARIANT id, BSTR* help) override { return Pass(id, help, &IAccessible::get_accHelp); }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT id, BSTR* shortcut) override {
        return Pass(id, shortcut, &IAccessible::get_accKeyboardShortcut);
    }
    STDMETHODIMP get_accDefaultAction(VARIANT id, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        return Self(id, [&]() -> HRESULT {
            // The word Windows' own push buttons give for it.
            if (IsButton()) return PutText(action, L"Press");
            return standard_->get_accDefaultAction(id, action);
        });
    }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT id, long* topic) override {
        if (!file || !topic) return E_POINTER;
        *file = nullptr;
        *topic = 0;
        return Self(id, [&] { return standard_->get_accHelpTopic(file, id, topic); });
    }
    STDMETHODIMP get_accRole(VARIANT id, VARIANT* role) override {
        if (!role) return E_POINTER;
        VariantInit(role);
        return Self(id, [&]() -> HRESULT {
            role->vt = VT_I4;
            role->lVal = control_->AccessibleRole;
            return S_OK;
        });
    }
    STDMETHODIMP get_accState(VARIANT id, VARIANT* state) override { return Pass(id, state, &IAccessible::get_accState); }
    STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT id) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        return Self(id, [&] { return standard_->accLocation(left, top, width, height, id); });
    }
    STDMETHODIMP accDoDefaultAction(VARIANT id) override {
        return Self(id, [&]() -> HRESULT {
            if (!IsButton()) return DISP_E_MEMBERNOTFOUND;
            // A click as the system makes one, once this call has returned.
            return PostMessageW(hwnd_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
        });
    }
    STDMETHODIMP accSelect(long flags, VARIANT id) override {
        return Self(id, [&] { return standard_->accSelect(flags, id); });
    }
    STDMETHODIMP put_accName(VARIANT id, BSTR) override {
        return Self(id, [] { return E_NOTIMPL; });
    }
    STDMETHODIMP put_accValue(VARIANT id, BSTR) override {
        return Self(id, [] { return E_NOTIMPL; });
    }

private:
    // The form is there (checked first: the control goes with it) and the control still has this window.
    bool Connected() const {
        if (!link_->form) return false;
        auto* windowed = dynamic_cast<TWinControl*>(control_);
        return windowed && windowed->Handle() == hwnd_;
    }
    bool IsButton() const { return control_->AccessibleRole == ROLE_SYSTEM_PUSHBUTTON; }

    // `body` for the control itself; a simple element of its own it has none.
    template <class Body>
    HRESULT Self(const VARIANT& id, Body body) {
        return Guard([&]() -> HRESULT {
            if (!Connected()) return CO_E_OBJNOTCONNECTED;
            if (id.vt != VT_I4 || id.lVal != CHILDID_SELF) return E_INVALIDARG;
            return body();
        });
    }
    template <class Out>
    HRESULT Pass(const VARIANT& id, Out* out, HRESULT (STDMETHODCALLTYPE IAccessible::*method)(VARIANT, Out*)) {
        if (!out) return E_POINTER;
        Clear(out);
        return Self(id, [&] { return (standard_->*method)(id, out); });
    }

    TControl* control_;
};

class ClientObject final : public ObjectBase {
public:
    using ObjectBase::ObjectBase;

    // ---- the tree ----
    STDMETHODIMP get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!Form()) return CO_E_OBJNOTCONNECTED;
        return standard_->get_accParent(parent);
    }
    STDMETHODIMP get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return Guard([&]() -> HRESULT {
            if (!Form()) return CO_E_OBJNOTCONNECTED;
            *count = static_cast<long>(Children().size());
            return S_OK;
        });
    }
    STDMETHODIMP get_accChild(VARIANT id, IDispatch** child) override {
        if (!child) return E_POINTER;
        *child = nullptr;
        return Guard([&]() -> HRESULT {
            Target t;
            if (HRESULT hr = Resolve(id, t, false); FAILED(hr)) return hr;
            if (!t.window) return S_FALSE;  // a simple element: its id is all there is
            return AccessibleObjectFromWindow(t.window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IDispatch),
                                              reinterpret_cast<void**>(child));
        });
    }
    STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        VariantInit(end);
        return Guard([&]() -> HRESULT {
            Target t;
            if (HRESULT hr = Resolve(start, t, true); FAILED(hr)) return hr;
            const std::vector<TControl*> children = Children();
            long to = -1;
            if (t.index == 0) {
                if (direction == NAVDIR_FIRSTCHILD) to = 1;
                else if (direction == NAVDIR_LASTCHILD) to = static_cast<long>(children.size());
                else return standard_->accNavigate(direction, start, end);  // among the sibling windows
            } else if (direction == NAVDIR_NEXT) {
                to = t.index + 1;
            } else if (direction == NAVDIR_PREVIOUS) {
                to = t.index - 1;
            } else {
                // Up, down, left and right go by where the children show, not by their order.
                std::vector<RECT> places;
                for (const TControl* c : children) places.push_back(ScreenRect(*c));
                const long found = NearestBeside(places, static_cast<std::size_t>(t.index - 1), direction);
                to = found < 0 ? -1 : found + 1;
            }
            if (to < 1 || to > static_cast<long>(children.size())) return S_FALSE;
            return PutChild(children, to, end);
        });
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT* at) override {
        if (!at) return E_POINTER;
        VariantInit(at);
        return Guard([&]() -> HRESULT {
            TForm* form = Form();
            if (!form) return CO_E_OBJNOTCONNECTED;
            const POINT pt{x, y};
            const std::vector<TControl*> children = Children();
            auto hit = [&](const TControl* c) {
                const RECT r = ScreenRect(*c);
                return PtInRect(&r, pt) != 0;
            };
            // What shows at the point: a child window lies over the painted controls, and of those
            // the one painted last over the others.
            for (std::size_t i = 0; i < children.size(); ++i) {
                if (WindowOf(children[i]) && hit(children[i])) return PutChild(children, static_cast<long>(i + 1), at);
            }
            const std::vector<TControl*>& painted = form->Controls();
            for (auto c = painted.rbegin(); c != painted.rend(); ++c) {
                for (std::size_t i = 0; i < children.size(); ++i) {
                    if (children[i] == *c && hit(*c)) return PutChild(children, static_cast<long>(i + 1), at);
                }
            }
            RECT client{};
            GetClientRect(hwnd_, &client);
            MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&client), 2);
            if (!PtInRect(&client, pt)) return S_FALSE;
            at->vt = VT_I4;
            at->lVal = CHILDID_SELF;
            return S_OK;
        });
    }
    STDMETHODIMP get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        return Guard([&]() -> HRESULT {
            if (!Form()) return CO_E_OBJNOTCONNECTED;
            const HWND focused = GetFocus();
            if (focused == hwnd_) {
                focus->vt = VT_I4;
                focus->lVal = CHILDID_SELF;
                return S_OK;
            }
            const std::vector<TControl*> children = Children();
            for (std::size_t i = 0; i < children.size(); ++i) {
                if (focused && WindowOf(children[i]) == focused) {
                    return PutChild(children, static_cast<long>(i + 1), focus);
                }
            }
            return S_FALSE;
        });
    }
    STDMETHODIMP get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        return Form() ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }

    // ---- what each element says ----
    STDMETHODIMP get_accName(VARIANT id, BSTR* name) override {
        return Ask(id, name, &IAccessible::get_accName, [&](TForm& form, TControl* c) -> HRESULT {
            if (!c) {
                // The caption as the user reads it, without the spaces that set it off in the title
                // bar, then what the form shows: every client reads the name, and UI Automation's
                // proxy passes no value on for a text.
                const std::wstring& caption = form.Caption();
                const std::size_t first = caption.find_first_not_of(L' ');
                std::wstring text = first == std::wstring::npos
                                        ? std::wstring()
                                        : caption.substr(first, caption.find_last_not_of(L' ') - first + 1);
                if (form.AccessibleText) {
                    const std::wstring shown = form.AccessibleText();
                    if (!shown.empty()) text += (text.empty() ? L"" : L" ") + shown;
                }
                return PutText(name, text);
            }
            return PutText(name, c->AccessibleText());
        });
    }
    STDMETHODIMP get_accValue(VARIANT id, BSTR* value) override {
        // What the form shows is in its name: a value as well would have it read twice.
        return Ask(id, value, &IAccessible::get_accValue, [&](TForm&, TControl* c) -> HRESULT {
            return c ? S_FALSE : standard_->get_accValue(id, value);
        });
    }
    STDMETHODIMP get_accDescription(VARIANT id, BSTR* description) override {
        return Ask(id, description, &IAccessible::get_accDescription, [&](TForm&, TControl* c) -> HRESULT {
            if (!c) return standard_->get_accDescription(id, description);
            if (c->ShowHint && !c->Hint.empty()) return PutText(description, c->Hint);  // what its tooltip says
            return S_FALSE;
        });
    }
    STDMETHODIMP get_accHelp(VARIANT id, BSTR* help) override {
        return Ask(id, help, &IAccessible::get_accHelp, [&](TForm&, TControl* c) -> HRESULT {
            return c ? S_FALSE : standard_->get_accHelp(id, help);
        });
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT id, BSTR* shortcut) override {
        return Ask(id, shortcut, &IAccessible::get_accKeyboardShortcut, [&](TForm&, TControl* c) -> HRESULT {
            return c ? S_FALSE : standard_->get_accKeyboardShortcut(id, shortcut);
        });
    }
    STDMETHODIMP get_accDefaultAction(VARIANT id, BSTR* action) override {
        return Ask(id, action, &IAccessible::get_accDefaultAction, [&](TForm&, TControl* c) -> HRESULT {
            if (c && IsLink(c)) return PutText(action, L"Jump");
            return S_FALSE;  // the window itself has none: pressing it does nothing
        });
    }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT id, long* topic) override {
        if (!file || !topic) return E_POINTER;
        *file = nullptr;
        *topic = 0;
        return Guard([&]() -> HRESULT {
            Target t;
            if (HRESULT hr = Resolve(id, t, true); FAILED(hr)) return hr;
            return t.index == 0 ? standard_->get_accHelpTopic(file, id, topic) : S_FALSE;
        });
    }
    STDMETHODIMP get_accRole(VARIANT id, VARIANT* role) override {
        return Ask(id, role, &IAccessible::get_accRole, [&](TForm& form, TControl* c) -> HRESULT {
            const LONG own = c ? c->AccessibleRole : form.AccessibleRole;
            if (!own) return standard_->get_accRole(id, role);
            role->vt = VT_I4;
            role->lVal = own;
            return S_OK;
        });
    }
    STDMETHODIMP get_accState(VARIANT id, VARIANT* state) override {
        return Ask(id, state, &IAccessible::get_accState, [&](TForm&, TControl* c) -> HRESULT {
            if (!c) return standard_->get_accState(id, state);
            // Read only, never focusable: the keyboard stays with the form's own controls.
            LONG bits = STATE_SYSTEM_READONLY;
            if (IsLink(c)) bits |= STATE_SYSTEM_LINKED;
            if (!IsWindowVisible(hwnd_)) bits |= STATE_SYSTEM_INVISIBLE;
            state->vt = VT_I4;
            state->lVal = bits;
            return S_OK;
        });
    }
    STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT id) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        return Guard([&]() -> HRESULT {
            Target t;
            if (HRESULT hr = Resolve(id, t, true); FAILED(hr)) return hr;
            if (!t.control) return standard_->accLocation(left, top, width, height, id);
            const RECT r = ScreenRect(*t.control);
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }

    // ---- what a client may do ----
    STDMETHODIMP accDoDefaultAction(VARIANT id) override {
        return Guard([&]() -> HRESULT {
            Target t;
            if (HRESULT hr = Resolve(id, t, true); FAILED(hr)) return hr;
            if (t.window) {
                return Forward(t.window, [&](IAccessible* a, VARIANT self) { return a->accDoDefaultAction(self); });
            }
            if (!t.control || !IsLink(t.control)) return DISP_E_MEMBERNOTFOUND;
            // What a click on the link does, and nothing more, once this call has returned.
            const auto link = reinterpret_cast<WPARAM>(static_cast<TComponent*>(t.control));
            return PostMessageW(hwnd_, AccessibleClickMessage(), link, 0) ? S_OK : E_FAIL;
        });
    }
    // A client selects, names and sets nothing here: the window and its texts are the program's.
    STDMETHODIMP accSelect(long, VARIANT id) override { return Refuse(id, DISP_E_MEMBERNOTFOUND); }
    STDMETHODIMP put_accName(VARIANT id, BSTR) override { return Refuse(id, E_NOTIMPL); }
    STDMETHODIMP put_accValue(VARIANT id, BSTR) override { return Refuse(id, E_NOTIMPL); }

private:
    struct Target {
        TForm* form = nullptr;
        long index = 0;              // 0: the client itself, else the child's id
        TControl* control = nullptr; // the child, nullptr for the client
        HWND window = nullptr;       // a child with a window of its own: the system's object speaks for it
    };

    TForm* Form() const {
        TForm* form = link_->form;
        return form && form->Handle() == hwnd_ ? form : nullptr;
    }

    // The form's described, visible controls, top to bottom and left to right as they show.
    std::vector<TControl*> Children() const {
        std::vector<TControl*> children;
        TForm* form = Form();
        if (!form) return children;
        for (const auto& component : form->Components()) {
            auto* control = dynamic_cast<TControl*>(component.get());
            if (!control || !control->AccessibleRole || !control->Visible()) continue;
            if (dynamic_cast<TWinControl*>(control)) {
                const HWND window = WindowOf(control);
                if (!window || !IsWindowVisible(window)) continue;
            }
            children.push_back(control);
        }
        // A form holds a handful of controls: an insertion sort, which keeps equals in their order.
        auto before = [](const TControl* a, const TControl* b) {
            const RECT ra = ScreenRect(*a), rb = ScreenRect(*b);
            return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
        };
        for (std::size_t i = 1; i < children.size(); ++i) {
            for (std::size_t j = i; j > 0 && before(children[j], children[j - 1]); --j) {
                std::swap(children[j], children[j - 1]);
            }
        }
        return children;
    }

    // `id` as a target: E_INVALIDARG for anything but the client (when `selfAllowed`) or a child.
    HRESULT Resolve(const VARIANT& id, Target& t, bool selfAllowed) const {
        t.form = Form();
        if (!t.form) return CO_E_OBJNOTCONNECTED;
        if (id.vt != VT_I4) return E_INVALIDARG;
        t.index = id.lVal;
        if (t.index == CHILDID_SELF) return selfAllowed ? S_OK : E_INVALIDARG;
        const std::vector<TControl*> children = Children();
        if (t.index < 1 || t.index > static_cast<long>(children.size())) return E_INVALIDARG;
        t.control = children[static_cast<std::size_t>(t.index - 1)];
        t.window = WindowOf(t.control);
        return S_OK;
    }

    static HRESULT PutChild(const std::vector<TControl*>& children, long index, VARIANT* out) {
        const HWND window = WindowOf(children[static_cast<std::size_t>(index - 1)]);
        if (!window) {
            out->vt = VT_I4;
            out->lVal = index;
            return S_OK;
        }
        IDispatch* object = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IDispatch),
                                                      reinterpret_cast<void**>(&object));
        if (FAILED(hr)) return hr;
        out->vt = VT_DISPATCH;
        out->pdispVal = object;
        return S_OK;
    }

    // Asks the system's own object of a child window, which knows it better than we do.
    template <class Call>
    static HRESULT Forward(HWND window, Call call) {
        IAccessible* object = nullptr;
        HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&object));
        if (FAILED(hr)) return hr;
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        hr = call(object, self);
        object->Release();
        return hr;
    }

    // `id` resolved, then asked of the system's own object where it is a child window, else of `own`.
    template <class Out, class Own>
    HRESULT Ask(const VARIANT& id, Out* out, HRESULT (STDMETHODCALLTYPE IAccessible::*method)(VARIANT, Out*),
                Own own) {
        if (!out) return E_POINTER;
        Clear(out);
        return Guard([&]() -> HRESULT {
            Target t;
            if (HRESULT hr = Resolve(id, t, true); FAILED(hr)) return hr;
            if (t.window) {
                return Forward(t.window, [&](IAccessible* a, VARIANT self) { return (a->*method)(self, out); });
            }
            return own(*t.form, t.control);
        });
    }
    HRESULT Refuse(const VARIANT& id, HRESULT refusal) {
        return Guard([&]() -> HRESULT {
            Target t;
            if (HRESULT hr = Resolve(id, t, true); FAILED(hr)) return hr;
            return refusal;
        });
    }

};
#pragma GCC diagnostic pop

}  // namespace

UINT AccessibleClickMessage() {
    static const UINT message = RegisterWindowMessageW(L"KelvoClock.AccessibleClick");
    return message;
}

LRESULT AnswerClientObject(const std::shared_ptr<AccessibleLink>& link, HWND hwnd, WPARAM wParam, TControl* control) {
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard)))) {
        return 0;
    }
    ObjectBase* object = nullptr;
    try {
        if (control) object = new ControlObject(link, hwnd, standard, control);
        else object = new ClientObject(link, hwnd, standard);
    } catch (...) {
        standard->Release();
        return 0;
    }
    // The answer holds its own reference until the client takes the object.
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();
    return answer > 0 ? answer : 0;
}

long LiveAccessibleObjects() { return liveObjects.load(); }

}  // namespace winui
