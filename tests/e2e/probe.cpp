// probe.exe: looks at Wine's "shell" desktop from outside the clock and prints what it sees, one
// JSON object per command on stdout. Run as a plain `wine probe.exe CMD...` with the same
// WINEPREFIX and DISPLAY as the desktop; it joins the desktop itself.
//
// Commands:
//   wait[=MS]     wait until the clock window is visible, then as `clock`
//   clock         the clock window: rects, styles, owner, foreground
//   windows       visible top-level windows
//   frame=W,H[,T] SM_CYCAPTION, and the outer size for a W x H client area in the clock's styles
//                 (T: 1 with its title bar, 0 without; none: as the clock is now)
//   tray          the taskbar window and all its descendants
//   workarea      the work area (SPI_GETWORKAREA) and the screen's size
//   monitors      each monitor as the system lists it now: its rect, its work area, whether primary
//   control[=MS]  show an ordinary window for MS ms (taskbar button control case), then as `tray`
//   minimize      minimise the clock, as a window manager's button does
//   raise         put the `control` window at the top of the ordinary windows, as its program would
//   taskbarcreated  broadcast the shell's "TaskbarCreated" message
//   close         post WM_CLOSE to the clock
//   redraw        have the clock's window and its children repainted whole, now
//   cover=L,T,R,B,MS  a white topmost window of our own over that screen rect for MS ms
//   queryend      send WM_QUERYENDSESSION to the clock, print its answer
//   gone[=MS]     wait until no clock window exists
//   sleep=MS
//   foreground=MS the titles of the foreground windows for MS ms, each time it changed (looked at
//                 every millisecond or so)
//   menu[=MS]     wait until a popup menu (class #32768) is visible; its rect
//   nomenu[=MS]   wait until no popup menu is visible
//   children=HWND the descendants of a window
//   glyphs        the clock's glyph pixels from the core (needs no desktop)
//   textwidth=HEX[@FACE]  size of a caption (UTF-8 in hex; "&" marks the access key) in the menu
//                 font, or in that font's size with the face FACE
//   labelwidth=HEX  size of a caption (UTF-8 in hex) in the clock's label font, "MS Sans Serif" at
//                 height -11, in whatever face the system gives for it; and that face's name
//   showmenu=X,Y,MS,ITEM...  show a popup menu of our own at X,Y for MS ms: how a menu with these items
//                 looks, to compare with the clock's. ITEM is "-" (separator) or FLAGS_HEX: FLAGS any of
//                 c (checked), r (radio mark), n (none), HEX the caption in UTF-8
//   accessible[=about]  the clock's (or About's) client object through Active Accessibility, as a
//                 screen reader in another process asks for it: the answer's HRESULT, then the role,
//                 name and value of it and of each of its children
//   jump=N        About's child N's default action, then as `accessible=about`
//   uia[=about]   the clock's (or About's) element through UI Automation, as Narrator finds it:
//                 the element and its descendants in the control view, each with its name,
//                 control type, place and the patterns a listener's tool reads or calls
//                 ("available": false where no UI Automation client can be made, as on Wine 8)
//   uiaact=N      About's element N (in the order `uia=about` lists them) acted on as a UI
//                 Automation client does: Invoke where the element has it, else its
//                 LegacyIAccessible default action; then as `uia=about`
//   serve         read commands from stdin, one line at a time, until end of input: one Wine start
//                 per session instead of one per question
#include <windows.h>

#include <oleacc.h>
#include <uiautomationclient.h>

#include "core/glyphs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// ---- UI Automation client -------------------------------------------------------------------
// Debian 12's MinGW-w64 headers hold only UI Automation's ids: the few interfaces called here are
// declared from Microsoft's IDL, every method in its vtable place; the unused ones are only slots.
// Outside the unnamed namespace: there the compiler, seeing no class that implements them, would
// take every call on them for unreachable.
namespace uia {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct IUIAutomationElement;
struct IUIAutomationTreeWalker : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParentElement(IUIAutomationElement*, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement(IUIAutomationElement*, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastChildElement(IUIAutomationElement*, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement(IUIAutomationElement*, IUIAutomationElement**) = 0;
};
struct IUIAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements() = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(IUnknown* condition, IUIAutomationTreeWalker**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(IUIAutomationTreeWalker**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker(IUIAutomationTreeWalker**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker(IUIAutomationTreeWalker**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUnknown** condition) = 0;
};
struct IUIAutomationElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(PROPERTYID, BOOL ignoreDefault, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PATTERNID, REFIID, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPatternAs() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern(PATTERNID, IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPattern() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedParent() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedChildren() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentProcessId(int*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentControlType(CONTROLTYPEID*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentLocalizedControlType(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR*) = 0;
};
struct IUIAutomationInvokePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
struct IUIAutomationLegacyIAccessiblePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select(long) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoDefaultAction() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentChildId(int*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentDescription(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentRole(DWORD*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentState(DWORD*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentHelp(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentKeyboardShortcut(BSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentSelection(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentDefaultAction(BSTR*) = 0;
};
#pragma GCC diagnostic pop
}  // namespace uia

namespace {

std::string Utf8(const wchar_t* s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string RectJson(const RECT& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
    return buf;
}

std::string Num(unsigned long long v) { return std::to_string(v); }

std::string ClassOf(HWND w) {
    wchar_t name[256] = {};
    GetClassNameW(w, name, 256);
    return Utf8(name);
}

std::string TitleOf(HWND w) {
    wchar_t text[512] = {};
    // Plain GetWindowText would send a message; InternalGetWindowText reads what the window holds.
    InternalGetWindowText(w, text, 512);
    return Utf8(text);
}

std::string WindowJson(HWND w) {
    RECT r{}, client{};
    GetWindowRect(w, &r);
    GetClientRect(w, &client);
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&client), 2);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return "{\"hwnd\":" + Num(reinterpret_cast<std::uintptr_t>(w)) + ",\"class\":" + Quote(ClassOf(w)) +
           ",\"title\":" + Quote(TitleOf(w)) + ",\"rect\":" + RectJson(r) + ",\"client\":" + RectJson(client) +
           ",\"visible\":" + (IsWindowVisible(w) ? "true" : "false") + ",\"pid\":" + Num(pid) +
           ",\"style\":" + Num(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE))) +
           ",\"exstyle\":" + Num(static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE))) + "}";
}

HWND FindClock() { return FindWindowW(L"KelvoWindow", L" KELVO Clock"); }

std::string Hex(long value) {
    char text[16];
    std::snprintf(text, sizeof(text), "\"%08lx\"", static_cast<unsigned long>(value));
    return text;
}

// What a screen reader says of an object: role, name, value and place on the screen; -1, "" and an
// empty rectangle where it says nothing.
std::string Spoken(IAccessible* object, long id) {
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    VARIANT role;
    VariantInit(&role);
    const long roleValue = SUCCEEDED(object->get_accRole(child, &role)) && role.vt == VT_I4 ? role.lVal : -1;
    BSTR name = nullptr, value = nullptr;
    if (FAILED(object->get_accName(child, &name))) name = nullptr;
    if (FAILED(object->get_accValue(child, &value))) value = nullptr;
    long x = 0, y = 0, w = 0, h = 0;
    if (FAILED(object->accLocation(&x, &y, &w, &h, child))) x = y = w = h = 0;
    std::string out = "\"role\":" + std::to_string(roleValue) + ",\"name\":" + Quote(name ? Utf8(name) : "") +
                      ",\"value\":" + Quote(value ? Utf8(value) : "") + ",\"location\":" +
                      RectJson(RECT{x, y, x + w, y + h});
    SysFreeString(name);
    SysFreeString(value);
    return out;
}

// The client object of the clock ("") or of About ("about"), asked for from this process as a
// screen reader asks: what it says, and what each of its children says. With `action` > 0, the
// default action of that child first.
std::string AccessibleJson(const std::string& which, long action) {
    const HWND w = which == "about" ? FindWindowW(L"KelvoWindow", L"Kelvo Clock") : FindClock();
    if (!w) return "{\"cmd\":\"accessible\",\"found\":false}";
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* client = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&client));
    std::string out = "{\"cmd\":\"accessible\",\"found\":true,\"hr\":" + Hex(hr);
    if (SUCCEEDED(hr) && client) {
        if (action > 0) {
            VARIANT child;
            child.vt = VT_I4;
            child.lVal = action;
            out += ",\"action\":" + Hex(client->accDoDefaultAction(child));
        }
        out += "," + Spoken(client, CHILDID_SELF) + ",\"children\":[";
        long count = 0;
        client->get_accChildCount(&count);
        std::vector<VARIANT> children(static_cast<std::size_t>(count > 0 ? count : 0));
        long got = 0;
        if (count > 0) AccessibleChildren(client, 0, count, children.data(), &got);
        for (long i = 0; i < got; ++i) {
            VARIANT& c = children[static_cast<std::size_t>(i)];
            if (i > 0) out += ",";
            IAccessible* own = nullptr;
            if (c.vt == VT_DISPATCH && c.pdispVal &&
                SUCCEEDED(c.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&own)))) {
                out += "{" + Spoken(own, CHILDID_SELF) + "}";
                own->Release();
            } else if (c.vt == VT_I4) {
                out += "{" + Spoken(client, c.lVal) + "}";
            } else {
                out += "{}";
            }
            VariantClear(&c);
        }
        out += "]";
        client->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return out + "}";
}

constexpr CLSID kCUIAutomation = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID kIUIAutomation = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr IID kIInvokePattern = {0xfb377fbe, 0x8ea6, 0x46d5, {0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59}};
constexpr IID kILegacyIAccessiblePattern = {0x828055ad, 0x355b, 0x4435,
                                            {0x86, 0xd5, 0x3b, 0x51, 0xc1, 0x4a, 0x9b, 0x1b}};

// An element's property as JSON: text, number, Boolean or rectangle; null where it has none.
// (Wine 10 answers only the Ex form.)
std::string UiaProperty(uia::IUIAutomationElement* element, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    std::string out = "null";
    if (SUCCEEDED(element->GetCurrentPropertyValueEx(id, FALSE, &v))) {
        if (v.vt == VT_BSTR) out = Quote(v.bstrVal ? Utf8(v.bstrVal) : "");
        else if (v.vt == VT_I4) out = std::to_string(v.lVal);
        else if (v.vt == VT_BOOL) out = v.boolVal ? "true" : "false";
        else if (v.vt == (VT_ARRAY | VT_R8) && v.parray && v.parray->rgsabound[0].cElements == 4) {
            const auto* d = static_cast<const double*>(v.parray->pvData);  // left, top, width, height
            out = RectJson(RECT{static_cast<LONG>(d[0]), static_cast<LONG>(d[1]), static_cast<LONG>(d[0] + d[2]),
                                static_cast<LONG>(d[1] + d[3])});
        }
    }
    VariantClear(&v);
    return out;
}

// The element's pattern `id` as the interface `iid`, or nullptr.
template <class I>
I* UiaPattern(uia::IUIAutomationElement* element, PATTERNID id, const IID& iid) {
    // Wine 10 answers only the As form.
    I* out = nullptr;
    if (FAILED(element->GetCurrentPatternAs(id, iid, reinterpret_cast<void**>(&out)))) out = nullptr;
    return out;
}

// What the Active Accessibility object behind an element says through the LegacyIAccessible
// pattern: its role and default action; null without that pattern.
std::string UiaLegacy(uia::IUIAutomationElement* element) {
    auto* legacy = UiaPattern<uia::IUIAutomationLegacyIAccessiblePattern>(element, UIA_LegacyIAccessiblePatternId,
                                                                         kILegacyIAccessiblePattern);
    if (!legacy) return "null";
    DWORD role = 0;
    const HRESULT roled = legacy->get_CurrentRole(&role);
    BSTR action = nullptr;
    const HRESULT acted = legacy->get_CurrentDefaultAction(&action);
    std::string out = "{\"role\":" + (SUCCEEDED(roled) ? std::to_string(role) : "null") +
                      ",\"defaultAction\":" + (SUCCEEDED(acted) ? Quote(action ? Utf8(action) : "") : "null") + "}";
    SysFreeString(action);
    legacy->Release();
    return out;
}

// The element and its descendants in the control view, depth first, the element first; each
// taken (owned) by `out`.
void UiaWalk(uia::IUIAutomationTreeWalker* walker, uia::IUIAutomationElement* element, int depth,
             std::vector<std::pair<uia::IUIAutomationElement*, int>>& out) {
    element->AddRef();
    out.emplace_back(element, depth);
    if (depth >= 4 || out.size() > 64) return;
    uia::IUIAutomationElement* child = nullptr;
    if (FAILED(walker->GetFirstChildElement(element, &child))) return;
    while (child) {
        UiaWalk(walker, child, depth + 1, out);
        uia::IUIAutomationElement* next = nullptr;
        if (FAILED(walker->GetNextSiblingElement(child, &next))) next = nullptr;
        child->Release();
        child = next;
    }
}

std::string UiaWork(HWND w, long act) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    uia::IUIAutomation* automation = nullptr;
    const HRESULT made = CoCreateInstance(kCUIAutomation, nullptr, CLSCTX_INPROC_SERVER, kIUIAutomation,
                                          reinterpret_cast<void**>(&automation));
    std::string out = "{\"cmd\":\"uia\",\"found\":true,\"available\":" + std::string(SUCCEEDED(made) ? "true" : "false") +
                      ",\"hr\":" + Hex(made);
    uia::IUIAutomationElement* root = nullptr;
    uia::IUIAutomationTreeWalker* walker = nullptr;
    std::vector<std::pair<uia::IUIAutomationElement*, int>> elements;
    if (SUCCEEDED(made)) {
        const HRESULT hr = automation->ElementFromHandle(w, &root);
        out += ",\"element\":" + Hex(hr);
        HRESULT walking = SUCCEEDED(hr) && root ? automation->get_ControlViewWalker(&walker) : E_FAIL;
        if (walking == E_NOTIMPL) {
            // Wine 10 gives no ready walker; one made on the control view's condition walks the same.
            IUnknown* condition = nullptr;
            walking = automation->get_ControlViewCondition(&condition);
            if (SUCCEEDED(walking) && condition) {
                walking = automation->CreateTreeWalker(condition, &walker);
                condition->Release();
            }
        }
        out += ",\"walker\":" + Hex(walking);
        if (SUCCEEDED(walking) && walker) UiaWalk(walker, root, 0, elements);
    }
    if (act >= 0 && act < static_cast<long>(elements.size())) {
        // As a client acts on an element: Invoke where it has that pattern, else the default
        // action of the Active Accessibility object behind it.
        uia::IUIAutomationElement* e = elements[static_cast<std::size_t>(act)].first;
        HRESULT hr = E_NOINTERFACE;
        std::string how = "none";
        if (auto* invoke = UiaPattern<uia::IUIAutomationInvokePattern>(e, UIA_InvokePatternId, kIInvokePattern)) {
            how = "invoke";
            hr = invoke->Invoke();
            invoke->Release();
        } else if (auto* legacy = UiaPattern<uia::IUIAutomationLegacyIAccessiblePattern>(
                       e, UIA_LegacyIAccessiblePatternId, kILegacyIAccessiblePattern)) {
            how = "legacy";
            hr = legacy->DoDefaultAction();
            legacy->Release();
        }
        out += ",\"acted\":" + Quote(how) + ",\"action\":" + Hex(hr);
    }
    out += ",\"elements\":[";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        uia::IUIAutomationElement* e = elements[i].first;
        if (i > 0) out += ",";
        BSTR name = nullptr;
        const HRESULT named = e->get_CurrentName(&name);
        CONTROLTYPEID type = 0;
        const HRESULT typed = e->get_CurrentControlType(&type);
        out += "{\"depth\":" + std::to_string(elements[i].second) +
               ",\"name\":" + (SUCCEEDED(named) ? Quote(name ? Utf8(name) : "") : "null") +
               ",\"type\":" + (SUCCEEDED(typed) ? std::to_string(type) : "null") +
               ",\"rect\":" + UiaProperty(e, UIA_BoundingRectanglePropertyId) +
               ",\"value\":" + UiaProperty(e, UIA_ValueValuePropertyId) +
               ",\"patterns\":{\"invoke\":" + UiaProperty(e, UIA_IsInvokePatternAvailablePropertyId) +
               ",\"value\":" + UiaProperty(e, UIA_IsValuePatternAvailablePropertyId) +
               ",\"legacy\":" + UiaProperty(e, UIA_IsLegacyIAccessiblePatternAvailablePropertyId) + "},\"legacy\":" + UiaLegacy(e) + "}";
        SysFreeString(name);
        e->Release();
    }
    out += "]";
    if (walker) walker->Release();
    if (root) root->Release();
    if (automation) automation->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return out + "}";
}

// On a thread of its own, in the multithreaded apartment as UI Automation's clients are advised
// to be; a client that hangs is reported as such within 20 s instead of holding the probe.
std::string UiaJson(const std::string& which, long act) {
    const HWND w = which == "about" ? FindWindowW(L"KelvoWindow", L"Kelvo Clock") : FindClock();
    if (!w) return "{\"cmd\":\"uia\",\"found\":false}";
    struct Work {
        HWND w;
        long act;
        std::string out;
    };
    auto* work = new Work{w, act, {}};  // left to a thread that hangs
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* job = static_cast<Work*>(p);
            job->out = UiaWork(job->w, job->act);
            return 0;
        },
        work, 0, nullptr);
    if (!thread) return "{\"cmd\":\"uia\",\"found\":true,\"error\":\"no thread\"}";
    const bool done = WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    if (!done) return "{\"cmd\":\"uia\",\"found\":true,\"error\":\"timeout\"}";
    std::string out = std::move(work->out);
    delete work;
    return out;
}

std::string ClockJson() {
    const HWND w = FindClock();
    if (!w) return "{\"cmd\":\"clock\",\"found\":false}";
    RECT client{};
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    OffsetRect(&client, origin.x, origin.y);
    const HWND owner = GetWindow(w, GW_OWNER);
    const DWORD ex = static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE));
    return "{\"cmd\":\"clock\",\"found\":true,\"window\":" + WindowJson(w) + ",\"client\":" + RectJson(client) +
           ",\"topmost\":" + ((ex & WS_EX_TOPMOST) ? "true" : "false") +
           ",\"owner\":" + (owner ? WindowJson(owner) : std::string("null")) +
           ",\"foreground\":" + (GetForegroundWindow() == w ? "true" : "false") + "}";
}

BOOL CALLBACK CollectTop(HWND w, LPARAM data) {
    if (IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
    return TRUE;
}

std::string WindowsJson() {
    std::vector<HWND> windows;
    EnumWindows(&CollectTop, reinterpret_cast<LPARAM>(&windows));
    std::string out = "{\"cmd\":\"windows\",\"foreground\":" +
                      Num(reinterpret_cast<std::uintptr_t>(GetForegroundWindow())) + ",\"windows\":[";
    for (std::size_t i = 0; i < windows.size(); ++i) out += (i ? "," : "") + WindowJson(windows[i]);
    return out + "]}";
}

void Descendants(HWND parent, HWND root, std::string& out, bool& first) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string item = WindowJson(c);
        item.insert(item.size() - 1, ",\"parent\":" + Num(reinterpret_cast<std::uintptr_t>(parent)) +
                                         ",\"direct\":" + (parent == root ? "true" : "false"));
        out += (first ? "" : ",") + item;
        first = false;
        Descendants(c, root, out, first);
    }
}

std::string TrayJson(const char* cmd) {
    const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray) return std::string("{\"cmd\":\"") + cmd + "\",\"found\":false}";
    std::string out = std::string("{\"cmd\":\"") + cmd + "\",\"found\":true,\"taskbar\":" + WindowJson(tray) +
                      ",\"children\":[";
    bool first = true;
    Descendants(tray, tray, out, first);
    return out + "]}";
}

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const DWORD now = GetTickCount();
        if (static_cast<int>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

// A white window of our own, shown without taking the activation.
HWND ShowWhiteWindow(const wchar_t* className, const wchar_t* title, DWORD exStyle, DWORD style, const RECT& r) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);
    const HWND w = CreateWindowExW(exStyle, className, title, style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    return w;
}

std::string ControlJson(DWORD ms) {
    const HWND w = ShowWhiteWindow(L"E2EControl", L"E2E control", 0, WS_OVERLAPPEDWINDOW, {600, 300, 800, 420});
    Pump(ms);
    std::string out = TrayJson("control");
    DestroyWindow(w);
    Pump(100);
    return out;
}

std::string CoverJson(const std::string& arg) {
    long v[5] = {};
    std::stringstream list(arg.substr(arg.find('=') + 1));
    std::string part;
    for (long& x : v) {
        if (!std::getline(list, part, ',')) return "{\"cmd\":\"cover\",\"error\":\"cover=L,T,R,B,MS\"}";
        x = std::strtol(part.c_str(), nullptr, 10);
    }
    const HWND w = ShowWhiteWindow(L"E2ECover", L"E2E cover", WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                   WS_POPUP, {v[0], v[1], v[2], v[3]});
    Pump(static_cast<DWORD>(v[4]));
    DestroyWindow(w);
    Pump(100);
    return "{\"cmd\":\"cover\",\"ok\":" + std::string(w ? "true" : "false") + "}";
}

BOOL CALLBACK FindMenu(HWND w, LPARAM data) {
    if (IsWindowVisible(w) && ClassOf(w) == "#32768") {
        *reinterpret_cast<HWND*>(data) = w;
        return FALSE;
    }
    return TRUE;
}

HWND VisibleMenu() {
    HWND found = nullptr;
    EnumWindows(&FindMenu, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string MenuJson(const char* cmd, bool wantOpen, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    HWND w = nullptr;
    while (((w = VisibleMenu()) != nullptr) != wantOpen && static_cast<int>(end - GetTickCount()) > 0) Sleep(20);
    return std::string("{\"cmd\":\"") + cmd + "\",\"open\":" + (w ? "true" : "false") +
           ",\"menu\":" + (w ? WindowJson(w) : std::string("null")) + "}";
}

std::string ColourJson(std::uint32_t bgr) {
    return "[" + Num(bgr & 0xFF) + "," + Num((bgr >> 8) & 0xFF) + "," + Num((bgr >> 16) & 0xFF) + "]";
}

std::string GlyphsJson() {
    std::string out = "{\"cmd\":\"glyphs\",\"size\":" + Num(kelvo::kGlyphSize) +
                      ",\"ink\":" + ColourJson(kelvo::kGlyphInk) + ",\"ground\":" + ColourJson(kelvo::kGlyphGround) +
                      ",\"glyphs\":[";
    for (int g = 0; g < kelvo::kGlyphCount; ++g) {
        std::string bits;
        for (bool ink : kelvo::glyphPixels(g)) bits += ink ? '1' : '0';
        out += (g ? ",\"" : "\"") + bits + "\"";
    }
    return out + "]}";
}

std::string TextWidthJson(const std::string& arg) {
    const std::string hex = arg.substr(0, arg.find('@'));
    std::string utf8;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        utf8 += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    std::wstring text(utf8.size() + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), text.data(),
                            static_cast<int>(text.size()))));
    NONCLIENTMETRICSW metrics{sizeof(metrics)};
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    if (arg.find('@') != std::string::npos) {
        const std::string face = arg.substr(arg.find('@') + 1);
        MultiByteToWideChar(CP_UTF8, 0, face.c_str(), -1, metrics.lfMenuFont.lfFaceName, LF_FACESIZE);
    }
    const HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return "{\"cmd\":\"textwidth\",\"width\":" + std::to_string(r.right) + ",\"height\":" +
           std::to_string(r.bottom) + ",\"font\":" + Quote(Utf8(metrics.lfMenuFont.lfFaceName)) +
           ",\"fontheight\":" + std::to_string(metrics.lfMenuFont.lfHeight) + "}";
}

std::string LabelWidthJson(const std::wstring& text) {
    // As the clock makes its label fonts.
    const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return "{\"cmd\":\"labelwidth\",\"width\":" + std::to_string(r.right) + ",\"height\":" +
           std::to_string(r.bottom) + ",\"face\":" + Quote(Utf8(face)) + "}";
}

std::wstring FromHex(const std::string& hex) {
    std::string utf8;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        utf8 += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    std::wstring text(utf8.size() + 1, L'\0');
    text.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()),
                                                             text.data(), static_cast<int>(text.size()))));
    return text;
}

void CALLBACK EndMenuSoon(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

std::string ShowMenuJson(const std::string& arg) {
    std::vector<std::string> parts;
    std::stringstream list(arg.substr(arg.find('=') + 1));
    for (std::string part; std::getline(list, part, ',');) parts.push_back(part);
    if (parts.size() < 3) return "{\"cmd\":\"showmenu\",\"error\":\"showmenu=X,Y,MS,ITEM...\"}";
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"E2EMenuOwner";
    RegisterClassW(&wc);
    const HWND owner = CreateWindowExW(0, wc.lpszClassName, L"E2E menu", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       wc.hInstance, nullptr);
    const HMENU menu = CreatePopupMenu();
    std::vector<std::wstring> captions;
    captions.reserve(parts.size());
    for (std::size_t i = 3; i < parts.size(); ++i) {
        MENUITEMINFOW mii{sizeof(mii)};
        mii.wID = static_cast<UINT>(i);
        if (parts[i] == "-") {
            mii.fMask = MIIM_FTYPE | MIIM_ID;
            mii.fType = MFT_SEPARATOR;
        } else {
            const std::string flags = parts[i].substr(0, parts[i].find('_'));
            captions.push_back(FromHex(parts[i].substr(parts[i].find('_') + 1)));
            mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
            mii.fType = flags.find('r') != std::string::npos ? MFT_RADIOCHECK : MFT_STRING;
            mii.fState = flags.find('c') != std::string::npos ? MFS_CHECKED : MFS_UNCHECKED;
            mii.dwTypeData = captions.back().data();
        }
        InsertMenuItemW(menu, static_cast<UINT>(i - 3), TRUE, &mii);
    }
    SetTimer(nullptr, 0, static_cast<UINT>(std::strtoul(parts[2].c_str(), nullptr, 10)), &EndMenuSoon);
    TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                     std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()), owner, nullptr);
    DestroyMenu(menu);
    DestroyWindow(owner);
    return "{\"cmd\":\"showmenu\",\"ok\":true}";
}

bool JoinShellDesktop() {
    // The desktop exists once explorer has started; until then keep trying.
    for (int i = 0; i < 300; ++i) {
        if (HDESK desk = OpenDesktopW(L"shell", 0, FALSE, GENERIC_ALL)) {
            if (SetThreadDesktop(desk)) return true;
            CloseDesktop(desk);
        }
        Sleep(50);
    }
    return false;
}

DWORD ArgMs(const std::string& arg, DWORD fallback) {
    const auto eq = arg.find('=');
    return eq == std::string::npos ? fallback : static_cast<DWORD>(std::strtoul(arg.c_str() + eq + 1, nullptr, 10));
}

std::string Run(const std::string& arg) {
    const std::string cmd = arg.substr(0, arg.find('='));
    if (cmd == "glyphs") return GlyphsJson();
    // A clock on a Linux desktop runs in the process's own desktop: nothing to join.
    static const bool joined = std::getenv("KELVO_PROBE_OWN_DESKTOP") || JoinShellDesktop();
    if (!joined) return "{\"cmd\":" + Quote(cmd) + ",\"error\":\"no shell desktop\"}";
    if (cmd == "wait") {
        const DWORD end = GetTickCount() + ArgMs(arg, 10000);
        HWND w = nullptr;
        while (!((w = FindClock()) && IsWindowVisible(w)) && static_cast<int>(end - GetTickCount()) > 0) Sleep(50);
        return ClockJson();
    }
    if (cmd == "clock") return ClockJson();
    const std::string value = arg.find('=') == std::string::npos ? "" : arg.substr(arg.find('=') + 1);
    if (cmd == "accessible") return AccessibleJson(value, 0);
    if (cmd == "jump") return AccessibleJson("about", std::atol(value.c_str()));
    if (cmd == "uia") return UiaJson(value, -1);
    if (cmd == "uiaact") return UiaJson("about", std::atol(value.c_str()));
    if (cmd == "windows") return WindowsJson();
    if (cmd == "frame") {
        // frame=W,H[,T]: the caption height this prefix gives, and the outer size the system says a
        // window needs for a client area of W x H: one of the clock's styles now, or with T one of
        // the clock's window styles with (1) or without (0) its title bar.
        int w = 0, h = 0, title = -1;
        std::sscanf(arg.c_str(), "frame=%d,%d,%d", &w, &h, &title);
        RECT r{0, 0, w, h};
        const HWND clock = FindClock();
        DWORD style = WS_POPUP | WS_CLIPCHILDREN | (title == 1 ? WS_CAPTION | WS_SYSMENU : 0);
        DWORD ex = title == 1 ? WS_EX_WINDOWEDGE : 0;
        if (title < 0 && clock) {
            style = static_cast<DWORD>(GetWindowLongW(clock, GWL_STYLE));
            ex = static_cast<DWORD>(GetWindowLongW(clock, GWL_EXSTYLE));
        }
        const BOOL ok = (title >= 0 || clock) && AdjustWindowRectEx(&r, style, FALSE, ex);
        return "{\"cmd\":\"frame\",\"ok\":" + std::string(ok ? "true" : "false") +
               ",\"caption\":" + std::to_string(GetSystemMetrics(SM_CYCAPTION)) + ",\"outer\":[" +
               std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + "]}";
    }
    if (cmd == "tray") return TrayJson("tray");
    if (cmd == "workarea") {
        RECT work{};
        const BOOL ok = SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return "{\"cmd\":\"workarea\",\"ok\":" + std::string(ok ? "true" : "false") + ",\"rect\":" + RectJson(work) +
               ",\"screen\":[" + Num(static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN))) + "," +
               Num(static_cast<unsigned>(GetSystemMetrics(SM_CYSCREEN))) + "]}";
    }
    if (cmd == "monitors") {
        std::string list;
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
                MONITORINFO info{sizeof(info)};
                if (!GetMonitorInfoW(monitor, &info)) return TRUE;
                std::string& out = *reinterpret_cast<std::string*>(data);
                out += std::string(out.empty() ? "" : ",") + "{\"rect\":" + RectJson(info.rcMonitor) +
                       ",\"work\":" + RectJson(info.rcWork) +
                       ",\"primary\":" + ((info.dwFlags & MONITORINFOF_PRIMARY) ? "true" : "false") + "}";
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&list));
        return "{\"cmd\":\"monitors\",\"monitors\":[" + list + "]}";
    }
    if (cmd == "control") return ControlJson(ArgMs(arg, 1500));
    if (cmd == "menu") return MenuJson("menu", true, ArgMs(arg, 5000));
    if (cmd == "nomenu") return MenuJson("nomenu", false, ArgMs(arg, 5000));
    if (cmd == "textwidth") return TextWidthJson(arg.substr(arg.find('=') + 1));
    if (cmd == "labelwidth") return LabelWidthJson(FromHex(arg.substr(arg.find('=') + 1)));
    if (cmd == "showmenu") return ShowMenuJson(arg);
    if (cmd == "children") {
        const auto w = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(arg.c_str() + 9, nullptr, 10)));
        std::string out = "{\"cmd\":\"children\",\"found\":" + std::string(IsWindow(w) ? "true" : "false") +
                          ",\"children\":[";
        bool first = true;
        Descendants(w, w, out, first);
        return out + "]}";
    }
    if (cmd == "minimize") {
        const HWND w = FindClock();
        const BOOL ok = w && PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return "{\"cmd\":\"minimize\",\"ok\":" + std::string(ok ? "true" : "false") + "}";
    }
    if (cmd == "raise") {
        const HWND w = FindWindowW(L"E2EControl", nullptr);
        const BOOL ok = w && SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return "{\"cmd\":\"raise\",\"ok\":" + std::string(ok ? "true" : "false") + "}";
    }
    if (cmd == "taskbarcreated") {
        const UINT msg = RegisterWindowMessageW(L"TaskbarCreated");
        const BOOL ok = PostMessageW(HWND_BROADCAST, msg, 0, 0);
        return "{\"cmd\":\"taskbarcreated\",\"ok\":" + std::string(ok ? "true" : "false") + "}";
    }
    if (cmd == "redraw") {
        const HWND w = FindClock();
        const BOOL ok = w && RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return "{\"cmd\":\"redraw\",\"ok\":" + std::string(ok ? "true" : "false") + "}";
    }
    if (cmd == "cover") return CoverJson(arg);
    if (cmd == "close") {
        const HWND w = FindClock();
        const BOOL ok = w && PostMessageW(w, WM_CLOSE, 0, 0);
        return "{\"cmd\":\"close\",\"ok\":" + std::string(ok ? "true" : "false") + "}";
    }
    if (cmd == "queryend") {
        const HWND w = FindClock();
        DWORD_PTR result = 0;
        const bool ok =
            w && SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
        return "{\"cmd\":\"queryend\",\"ok\":" + std::string(ok ? "true" : "false") + ",\"result\":" +
               Num(result) + "}";
    }
    if (cmd == "gone") {
        const DWORD end = GetTickCount() + ArgMs(arg, 10000);
        while (FindClock() && static_cast<int>(end - GetTickCount()) > 0) Sleep(50);
        return "{\"cmd\":\"gone\",\"gone\":" + std::string(FindClock() ? "false" : "true") + "}";
    }
    if (cmd == "foreground") {
        const DWORD end = GetTickCount() + ArgMs(arg, 1000);
        std::string out = "{\"cmd\":\"foreground\",\"titles\":[";
        HWND last = nullptr;
        bool first = true;
        do {
            const HWND w = GetForegroundWindow();
            if (first || w != last) out += (first ? "" : ",") + Quote(w ? TitleOf(w) : std::string());
            first = false;
            last = w;
            Sleep(1);
        } while (static_cast<int>(end - GetTickCount()) > 0);
        return out + "]}";
    }
    if (cmd == "sleep") {
        Sleep(ArgMs(arg, 0));
        return "{\"cmd\":\"sleep\"}";
    }
    return "{\"cmd\":" + Quote(cmd) + ",\"error\":\"unknown command\"}";
}

void Print(const std::string& out) {
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "serve") {
            Print(Run(arg));
            continue;
        }
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream words(line);
            std::string word;
            while (words >> word) Print(Run(word));
        }
    }
    return 0;
}
