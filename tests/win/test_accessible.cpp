// What a screen reader finds: the objects oleacc hands out for the clock and About, called as a
// screen reader calls them.
#include <oleacc.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_settings.h"
#include "fixture.h"
#include "freed_blocks.h"
#include "winui/accessible.h"
#include "winui/accessible_count.h"

using namespace testing_clock;
using namespace winui;

namespace {

// An interface pointer released when it goes.
template <class I>
class Ref {
public:
    Ref() = default;
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    I** put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    I* p_ = nullptr;
};

VARIANT Id(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}
const VARIANT kSelf = Id(CHILDID_SELF);

// The client object of a window, as a screen reader asks for it.
HRESULT ClientOf(HWND hwnd, Ref<IAccessible>& out) {
    return AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                      reinterpret_cast<void**>(out.put()));
}

std::wstring Take(BSTR text) {
    std::wstring s = text ? std::wstring(text, SysStringLen(text)) : L"(none)";
    SysFreeString(text);
    return s;
}

std::wstring Name(IAccessible* a, const VARIANT& id) {
    BSTR s = nullptr;
    return SUCCEEDED(a->get_accName(id, &s)) ? Take(s) : L"(failed)";
}

std::wstring Value(IAccessible* a, const VARIANT& id) {
    BSTR s = nullptr;
    return SUCCEEDED(a->get_accValue(id, &s)) ? Take(s) : L"(failed)";
}

long Role(IAccessible* a, const VARIANT& id) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(a->get_accRole(id, &role)) || role.vt != VT_I4) return -1;
    return role.lVal;
}

long State(IAccessible* a, const VARIANT& id) {
    VARIANT state;
    VariantInit(&state);
    if (FAILED(a->get_accState(id, &state)) || state.vt != VT_I4) return -1;
    return state.lVal;
}

RECT Location(IAccessible* a, const VARIANT& id) {
    long x = 0, y = 0, w = 0, h = 0;
    if (FAILED(a->accLocation(&x, &y, &w, &h, id))) return {-1, -1, -1, -1};
    return {x, y, x + w, y + h};
}

RECT OnScreen(const TControl* control) {
    RECT r = control->BoundsRect();
    MapWindowPoints(control->Parent()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// One child as AccessibleChildren hands it over: an id of the parent's, or an object of its own.
struct Child {
    IAccessible* object;  // the parent for a simple element, else the child's own object (owned)
    VARIANT id;
};

std::vector<Child> ChildrenOf(IAccessible* parent) {
    long count = 0;
    EXPECT_EQ(parent->get_accChildCount(&count), S_OK);
    std::vector<VARIANT> got(static_cast<std::size_t>(count));
    long obtained = 0;
    EXPECT_TRUE(SUCCEEDED(AccessibleChildren(parent, 0, count, got.data(), &obtained)));
    std::vector<Child> children;
    for (long i = 0; i < obtained; ++i) {
        VARIANT& v = got[static_cast<std::size_t>(i)];
        if (v.vt == VT_DISPATCH) {
            IAccessible* own = nullptr;
            v.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&own));
            v.pdispVal->Release();
            children.push_back({own, kSelf});
        } else {
            parent->AddRef();
            children.push_back({parent, v});
        }
    }
    return children;
}

void Release(std::vector<Child>& children) {
    for (Child& c : children) {
        if (c.object) c.object->Release();
    }
    children.clear();
}

class AccessibleTest : public ClockTest {
protected:
    // With the ticks left to the test and the 24-hour clock whatever the machine's locale.
    void StartShown() {
        ClockTest::StartShown();
        FormatSettings.TwelveHourClock = false;
    }
};

}  // namespace

// ---- the clock --------------------------------------------------------------------------------

TEST_F(AccessibleTest, TheClockIsATextNamedByItsCaptionAndWhatTheFaceShows) {
    StartShown();
    Ref<IAccessible> clock;
    ASSERT_EQ(ClientOf(Form1->Handle(), clock), S_OK);
    // A text, which UI Automation's proxy makes a Text element whose name every client reads.
    EXPECT_EQ(Role(clock.get(), kSelf), ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(Name(clock.get(), kSelf), L"KELVO Clock Uhr wird gestartet...") << "the start-up caption until the first tick";
    long children = -1;
    EXPECT_EQ(clock->get_accChildCount(&children), S_OK);
    EXPECT_EQ(children, 0) << "the cells are read in the clock's name, not as parts of their own";

    struct Case {
        TMenuItem* TForm1::*language;
        TMenuItem* TForm1::*toggle;  // display mode from the one before, nullptr: none
        bool date;
        const wchar_t* name;
    };
    const Case cases[] = {
        {&TForm1::SpracheDeutsch1, nullptr, true, L"KELVO Clock 21:09:05 26.12.15"},
        {&TForm1::SpracheDeutsch1, &TForm1::Titelleisteanzeigen, true, L"KELVO Clock 21:09:05 26.12.15"},
        {&TForm1::SpracheDeutsch1, &TForm1::tshowdate, false, L"KELVO Clock 21:09:05"},
        {&TForm1::SpracheDeutsch1, &TForm1::Titelleisteanzeigen, false, L"KELVO Clock 21:09:05"},
        {&TForm1::SpracheEnglisch1, &TForm1::tshowdate, true, L"KELVO Clock 21:09:05 12/26/15"},
        {&TForm1::SpracheEnglisch1, &TForm1::Titelleisteanzeigen, true, L"KELVO Clock 21:09:05 12/26/15"},
        {&TForm1::SpracheEnglisch1, &TForm1::tshowdate, false, L"KELVO Clock 21:09:05"},
        {&TForm1::SpracheEnglisch1, &TForm1::Titelleisteanzeigen, false, L"KELVO Clock 21:09:05"},
    };
    for (const Case& c : cases) {
        if (c.toggle) (Form1->*c.toggle)->Click();
        (Form1->*c.language)->Click();
        TickAt(2015, 12, 26, 21, 9, 5);
        SCOPED_TRACE(testing::Message() << "date " << ShowDate << ", title " << ShowTitle);
        ASSERT_EQ(ShowDate, c.date);
        Ref<IAccessible> now;
        ASSERT_EQ(ClientOf(Form1->Handle(), now), S_OK);
        EXPECT_EQ(Name(now.get(), kSelf), c.name);
        EXPECT_EQ(Role(now.get(), kSelf), ROLE_SYSTEM_STATICTEXT);
        // The time once, in the name: a value as well would have a screen reader say it twice.
        EXPECT_EQ(Value(now.get(), kSelf).find(L"21:09:05"), std::wstring::npos);
    }
    // The name says what the cells show, not the clock: a later time unseen on the face is not read.
    Record().now = SYSTEMTIME{2031, 7, 0, 4, 23, 59, 58, 0};
    EXPECT_EQ(Name(clock.get(), kSelf), L"KELVO Clock 21:09:05");
    TickAt(2031, 7, 4, 23, 59, 58);
    Form1->tshowdate->Click();
    EXPECT_EQ(Name(clock.get(), kSelf), L"KELVO Clock 23:59:58 07/04/31") << "an object kept from before reads the face now";
}

TEST_F(AccessibleTest, TheClockTakesNothingAClientSetsAndAnswersOtherIdsAsTheSystemDoes) {
    StartShown();
    TickAt(2015, 12, 26, 21, 9, 5);
    const HWND hwnd = Form1->Handle();
    Ref<IAccessible> clock;
    ASSERT_EQ(ClientOf(hwnd, clock), S_OK);

    BSTR text = SysAllocString(L"12:00:00");
    EXPECT_TRUE(FAILED(clock->put_accValue(kSelf, text)));
    EXPECT_TRUE(FAILED(clock->put_accName(kSelf, text)));
    SysFreeString(text);
    const HWND focus = GetFocus();
    EXPECT_TRUE(FAILED(clock->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, kSelf)));
    EXPECT_TRUE(FAILED(clock->accDoDefaultAction(kSelf)));
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_EQ(Name(clock.get(), kSelf), L"KELVO Clock 21:09:05 26.12.15");
    wchar_t caption[32] = {};
    GetWindowTextW(hwnd, caption, 32);
    EXPECT_STREQ(caption, L" KELVO Clock");

    // Ids that name no child of ours, and a child given as anything but a number.
    VARIANT text_id;
    VariantInit(&text_id);
    text_id.vt = VT_BSTR;
    text_id.bstrVal = nullptr;
    for (const VARIANT& bad : {Id(1), Id(-1), Id(1000), text_id}) {
        BSTR s = nullptr;
        EXPECT_EQ(clock->get_accName(bad, &s), E_INVALIDARG);
        EXPECT_EQ(s, nullptr);
        VARIANT role;
        EXPECT_EQ(clock->get_accRole(bad, &role), E_INVALIDARG);
        long x, y, w, h;
        EXPECT_EQ(clock->accLocation(&x, &y, &w, &h, bad), E_INVALIDARG);
        EXPECT_EQ(clock->accDoDefaultAction(bad), E_INVALIDARG);
        EXPECT_EQ(clock->accSelect(SELFLAG_TAKEFOCUS, bad), E_INVALIDARG);
    }

    // The window object and ids nobody serves are the default handling's.
    for (LONG other : {LONG(OBJID_WINDOW), LONG(OBJID_TITLEBAR), LONG(OBJID_CARET), LONG(1), LONG(0x12345)}) {
        EXPECT_EQ(SendMessageW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<DWORD>(other))),
                  DefWindowProcW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<DWORD>(other))))
            << other;
    }

    // Its place is the window's client area; a point there is the clock itself.
    RECT client{};
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(Same(Location(clock.get(), kSelf), client));
    VARIANT at;
    ASSERT_EQ(clock->accHitTest(client.left + 60, client.top + 10, &at), S_OK);
    EXPECT_EQ(at.vt, VT_I4);
    EXPECT_EQ(at.lVal, CHILDID_SELF);
    // A screen reader following the pointer finds the clock, whether it asks for the object at the
    // point or for that of the window there, the face's panel.
    const POINT inside{client.left + 60, client.top + 10};
    ASSERT_EQ(WindowFromPoint(inside), Form1->Panel1->Handle());
    Ref<IAccessible> pointed, panel;
    VARIANT id;
    ASSERT_EQ(AccessibleObjectFromPoint(inside, pointed.put(), &id), S_OK);
    ASSERT_EQ(ClientOf(Form1->Panel1->Handle(), panel), S_OK);
    for (IAccessible* found : {pointed.get(), panel.get()}) {
        EXPECT_EQ(Role(found, kSelf), ROLE_SYSTEM_STATICTEXT);
        EXPECT_EQ(Name(found, kSelf), L"KELVO Clock 21:09:05 26.12.15");
    }
}

// ---- About ------------------------------------------------------------------------------------

class AboutAccessibleTest : public AccessibleTest {
protected:
    void SetUp() override {
        AccessibleTest::SetUp();
        StartShown();
        formAbout->Show();
        Pump();
    }
    HWND About() const { return formAbout->Handle(); }
};

TEST_F(AboutAccessibleTest, AboutReadsTopToBottomWithTheLabelsWhereTheyShow) {
    const TformAbout& f = *formAbout;
    Ref<IAccessible> about;
    ASSERT_EQ(ClientOf(About(), about), S_OK);
    long count = 0;
    ASSERT_EQ(about->get_accChildCount(&count), S_OK);
    std::vector<RECT> before;
    for (long id = 1; id <= count; ++id) before.push_back(Location(about.get(), Id(id)));
    // Moved, so a place the window was made at cannot pass for where its labels are now.
    const RECT was = WindowRect(About());
    SetWindowPos(About(), nullptr, was.left + 37, was.top + 51, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    ASSERT_EQ(WindowRect(About()).left, was.left + 37);
    EXPECT_EQ(Name(about.get(), kSelf), L"Kelvo Clock");

    struct Row {
        long role;
        std::wstring name;
        const TControl* control;
    };
    std::vector<Row> rows = {
        {ROLE_SYSTEM_GRAPHIC, L"KELVO CLOCK", f.Image2},
        {ROLE_SYSTEM_STATICTEXT, VersionText, f.Label1},
        {ROLE_SYSTEM_STATICTEXT, L"" KELVO_RIGHTS_NOTICE, f.Label2},
        {ROLE_SYSTEM_STATICTEXT, L"eMail:", f.Label5},
        {ROLE_SYSTEM_LINK, L"" KELVO_CONTACT_MAIL, f.lblMailto},
        {ROLE_SYSTEM_STATICTEXT, L"Internet:", f.Label6},
        {ROLE_SYSTEM_LINK, L"" KELVO_WEB_SHOWN, f.Label4},
        {ROLE_SYSTEM_GRAPHIC, L"KELVO", f.Image1},
        {ROLE_SYSTEM_PUSHBUTTON, L"OK", f.Button1},  // an object of its own window
    };
    // Read top to bottom, and left to right along a line, as they show, wherever the layout puts them.
    auto shownAt = [&](const TControl* c) {
        return c == f.Button1 ? WindowRect(f.Button1->Handle()) : OnScreen(c);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const RECT ra = shownAt(a.control), rb = shownAt(b.control);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    std::vector<Child> children = ChildrenOf(about.get());
    ASSERT_EQ(children.size(), rows.size());
    ASSERT_EQ(before.size(), rows.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Row& row = rows[i];
        const Child& c = children[i];
        SCOPED_TRACE(testing::Message() << "child " << i + 1);
        ASSERT_NE(c.object, nullptr);
        if (row.control == f.Button1) {
            // OK is the object of the button's own window, a push button (which the system's
            // object of a button says only on Windows; Wine's says client), and the one child
            // that takes the keyboard focus.
            ASSERT_EQ(c.id.lVal, CHILDID_SELF) << "an object of its own";
            Ref<IAccessible> system;
            ASSERT_EQ(ClientOf(f.Button1->Handle(), system), S_OK);
            EXPECT_EQ(Role(c.object, kSelf), ROLE_SYSTEM_PUSHBUTTON);
            EXPECT_EQ(Role(system.get(), kSelf), ROLE_SYSTEM_PUSHBUTTON) << "asked of the button's window";
            EXPECT_EQ(Name(c.object, kSelf), L"OK");
            EXPECT_EQ(Name(system.get(), kSelf), L"OK");
            EXPECT_TRUE(Same(Location(c.object, kSelf), WindowRect(f.Button1->Handle())));
            EXPECT_TRUE(State(c.object, kSelf) & STATE_SYSTEM_FOCUSABLE);
            const RECT button = WindowRect(f.Button1->Handle());
            VARIANT at;
            ASSERT_EQ(about->accHitTest(button.left + 5, button.top + 5, &at), S_OK);
            ASSERT_EQ(at.vt, VT_DISPATCH);
            Ref<IAccessible> hit;
            ASSERT_EQ(at.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(hit.put())), S_OK);
            VariantClear(&at);
            EXPECT_EQ(Name(hit.get(), kSelf), Name(system.get(), kSelf));
            continue;
        }
        EXPECT_EQ(c.object, about.get()) << "a simple element of About's";
        EXPECT_EQ(c.id.vt, VT_I4);
        EXPECT_EQ(c.id.lVal, static_cast<long>(i + 1));
        EXPECT_EQ(Role(c.object, c.id), row.role);
        EXPECT_EQ(Name(c.object, c.id), row.name);
        const RECT shown = OnScreen(row.control);
        EXPECT_TRUE(Same(Location(c.object, c.id), shown));
        RECT moved = before[i];
        OffsetRect(&moved, 37, 51);
        EXPECT_TRUE(Same(Location(c.object, c.id), moved)) << "it moved with the window";
        const long state = State(c.object, c.id);
        EXPECT_EQ(state & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_INVISIBLE), 0) << std::hex << state;
        EXPECT_EQ((state & STATE_SYSTEM_LINKED) != 0, row.role == ROLE_SYSTEM_LINK) << std::hex << state;
        // A point inside the element hits it; reading it changes nothing on the form.
        VARIANT at;
        ASSERT_EQ(about->accHitTest(shown.left + 1, shown.top + 1, &at), S_OK);
        EXPECT_EQ(at.vt, VT_I4);
        EXPECT_EQ(at.lVal, c.id.lVal);
    }
    // Stepping from the first to the last gives the same order.
    VARIANT at = Id(CHILDID_SELF);
    for (long expected = 1; expected < static_cast<long>(rows.size()); ++expected) {
        VARIANT next;
        ASSERT_EQ(about->accNavigate(expected == 1 ? NAVDIR_FIRSTCHILD : NAVDIR_NEXT, at, &next), S_OK);
        ASSERT_EQ(next.vt, VT_I4);
        EXPECT_EQ(next.lVal, expected);
        at = next;
    }
    Release(children);
}

TEST_F(AboutAccessibleTest, ALinksDefaultActionHandsOverWhatAClickHandsOver) {
    Ref<IAccessible> about;
    ASSERT_EQ(ClientOf(About(), about), S_OK);
    long count = 0;
    ASSERT_EQ(about->get_accChildCount(&count), S_OK);
    // The id a screen reader finds a link by: the child that says its name.
    auto idOf = [&](const TLabel* link) {
        for (long id = 1; id <= count; ++id) {
            if (Name(about.get(), Id(id)) == link->Caption()) return id;
        }
        return 0L;
    };
    struct Case {
        const TLabel* link;
        const wchar_t* target;
    };
    const Case cases[] = {{formAbout->lblMailto, L"MAILTO:" KELVO_CONTACT_MAIL},
                          {formAbout->Label4, L"" KELVO_WEB_URL}};
    std::vector<long> links;
    for (const Case& c : cases) {
        const long id = idOf(c.link);
        SCOPED_TRACE(testing::Message() << "child " << id);
        ASSERT_NE(id, 0);
        links.push_back(id);
        ASSERT_EQ(Role(about.get(), Id(id)), ROLE_SYSTEM_LINK);
        BSTR action = nullptr;
        ASSERT_EQ(about->get_accDefaultAction(Id(id), &action), S_OK);
        EXPECT_EQ(Take(action), L"Jump");

        Record().shell.clear();
        const LPARAM at = MAKELPARAM(c.link->Left() + 2, c.link->Top() + 2);
        SendMessageW(About(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(About(), WM_LBUTTONUP, 0, at);
        ASSERT_EQ(Record().shell.size(), 1u);
        const ShellCall click = Record().shell[0];
        EXPECT_EQ(click.target, c.target);

        Record().shell.clear();
        EXPECT_EQ(about->accDoDefaultAction(Id(id)), S_OK);
        EXPECT_TRUE(Record().shell.empty()) << "the call returns first; the window's messages do the rest";
        Pump();
        ASSERT_EQ(Record().shell.size(), 1u) << "once, as a click";
        const ShellCall& action_call = Record().shell[0];
        EXPECT_EQ(action_call.target, click.target);
        EXPECT_EQ(action_call.operation, click.operation);
        EXPECT_EQ(action_call.owner, click.owner);
        EXPECT_EQ(action_call.show, click.show);
    }
    // OK's is a press, which closes About as a click does, once the call has returned.
    {
        Ref<IAccessible> ok;
        ASSERT_EQ(ClientOf(formAbout->Button1->Handle(), ok), S_OK);
        BSTR action = nullptr;
        ASSERT_EQ(ok->get_accDefaultAction(kSelf, &action), S_OK);
        EXPECT_EQ(Take(action), L"Press");
        ASSERT_TRUE(IsWindowVisible(About()));
        EXPECT_EQ(ok->accDoDefaultAction(kSelf), S_OK);
        Pump();
        EXPECT_FALSE(IsWindowVisible(About())) << "OK pressed by its default action closes About";
        EXPECT_EQ(ok->accDoDefaultAction(Id(1)), E_INVALIDARG) << "it has no children";
        formAbout->Show();
        Pump();
    }
    // Nothing else on About has an action of ours, and nothing of it can be changed.
    Record().shell.clear();
    for (long id = 1; id <= count; ++id) {
        if (std::find(links.begin(), links.end(), id) != links.end() || Name(about.get(), Id(id)) == L"OK") continue;
        EXPECT_TRUE(FAILED(about->accDoDefaultAction(Id(id)))) << id;
        BSTR text = SysAllocString(L"changed");
        EXPECT_TRUE(FAILED(about->put_accName(Id(id), text))) << id;
        SysFreeString(text);
        EXPECT_TRUE(FAILED(about->accSelect(SELFLAG_TAKEFOCUS, Id(id)))) << id;
    }
    // Nor does the message a link's action posts, sent for anything but a link of About's.
    const TComponent* notLinks[] = {formAbout->Label5, Form1->Label1, formAbout->Button1, nullptr};
    for (const TComponent* other : notLinks) {
        SendMessageW(About(), AccessibleClickMessage(), reinterpret_cast<WPARAM>(other), 0);
    }
    Pump();
    EXPECT_TRUE(Record().shell.empty());
    EXPECT_EQ(GetFocus(), formAbout->Button1->Handle()) << "OK keeps the focus";
    EXPECT_EQ(about->accDoDefaultAction(Id(count + 1)), E_INVALIDARG);
}

TEST_F(AboutAccessibleTest, UpDownLeftAndRightGoToTheChildThatShowsThereAndNextAndPreviousByOrder) {
    Ref<IAccessible> about;
    ASSERT_EQ(ClientOf(About(), about), S_OK);
    long count = 0;
    ASSERT_EQ(about->get_accChildCount(&count), S_OK);
    auto idOf = [&](const std::wstring& name) {
        for (long id = 1; id <= count; ++id) {
            if (Name(about.get(), Id(id)) == name) return id;
        }
        return 0L;
    };
    // Where a step lands: the name of the child, "(none)" for S_FALSE.
    auto step = [&](long from, long direction) -> std::wstring {
        VARIANT to;
        const HRESULT hr = about->accNavigate(direction, Id(from), &to);
        if (hr == S_FALSE) return L"(none)";
        if (hr != S_OK) return L"(failed)";
        if (to.vt == VT_I4) return Name(about.get(), to);
        if (to.vt != VT_DISPATCH) return L"(not a child)";
        Ref<IAccessible> own;
        to.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(own.put()));
        VariantClear(&to);
        return own.get() ? Name(own.get(), kSelf) : L"(not a child)";
    };
    const std::wstring mail = L"" KELVO_CONTACT_MAIL, web = L"" KELVO_WEB_SHOWN;
    struct Case {
        std::wstring from;
        long direction;
        std::wstring to;
    };
    const Case cases[] = {
        // "Internet:" lies below "eMail:"; the address on its row is to its right.
        {L"eMail:", NAVDIR_DOWN, L"Internet:"},
        {L"eMail:", NAVDIR_RIGHT, mail},
        {mail, NAVDIR_LEFT, L"eMail:"},
        {mail, NAVDIR_DOWN, web},
        {web, NAVDIR_UP, mail},
        {L"Internet:", NAVDIR_UP, L"eMail:"},
        {L"Internet:", NAVDIR_LEFT, L"(none)"},
        {web, NAVDIR_RIGHT, L"(none)"},
        {L"" KELVO_RIGHTS_NOTICE, NAVDIR_UP, L"KELVO CLOCK"},  // the banner, not the version over it
        {L"KELVO", NAVDIR_DOWN, L"OK"},                        // the button's own object
        {L"KELVO CLOCK", NAVDIR_UP, L"(none)"},
        // Next and previous keep the reading order.
        {L"eMail:", NAVDIR_NEXT, mail},
        {L"Internet:", NAVDIR_PREVIOUS, mail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from child " << idOf(c.from) << ", direction " << c.direction);
        const long from = idOf(c.from);
        ASSERT_NE(from, 0);
        EXPECT_EQ(step(from, c.direction), c.to);
    }
}

// A form of its own whose description binds the number a link's default action is posted with,
// by number or by the registered name: the description is refused, so neither can be mistaken
// for the other.
struct BindingForm : TForm {
    void Bound(TMessage&) {}
};

TEST(AccessibleClickMessageTest, AFormDescriptionThatBindsItsNumberIsRefused) {
    const UINT reserved = AccessibleClickMessage();
    EXPECT_GE(reserved, 0xC000u) << "a registered message";
    EXPECT_EQ(reserved, RegisterWindowMessageW(L"KelvoClock.AccessibleClick"));
    const MessageBinding<BindingForm> bindings[] = {{reserved, nullptr, &BindingForm::Bound},
                                                    {0, L"KelvoClock.AccessibleClick", &BindingForm::Bound}};
    for (const MessageBinding<BindingForm>& binding : bindings) {
        SCOPED_TRACE(binding.registeredName ? "by name" : "by number");
        FormDescription<BindingForm> d{.props = {.name = L"BindingForm", .clientWidth = 50, .clientHeight = 20}};
        d.messages = {binding};
        BindingForm form;
        EXPECT_THROW(Realize(form, d), std::invalid_argument);
    }
    // Any other number of the program's own is bound.
    FormDescription<BindingForm> fine{.props = {.name = L"BindingForm", .clientWidth = 50, .clientHeight = 20}};
    fine.messages = {{WM_APP + 1, nullptr, &BindingForm::Bound}};
    BindingForm form;
    EXPECT_NO_THROW(Realize(form, fine));
}

// ---- lifetime ---------------------------------------------------------------------------------

TEST_F(AccessibleTest, ObjectsGoWithTheirReferencesAndAnswerNothingOnceTheirWindowIsGone) {
    StartShown();
    TickAt(2015, 12, 26, 21, 9, 5);
    formAbout->Show();
    Pump();
    const long before = LiveAccessibleObjects();
    for (int i = 0; i < 1000; ++i) {
        Ref<IAccessible> clock, about;
        ASSERT_EQ(ClientOf(Form1->Handle(), clock), S_OK);
        ASSERT_EQ(ClientOf(formAbout->Handle(), about), S_OK);
        ASSERT_EQ(Name(clock.get(), kSelf), L"KELVO Clock 21:09:05 26.12.15");
        std::vector<Child> children = ChildrenOf(about.get());
        ASSERT_EQ(children.size(), 9u);
        Release(children);
    }
    EXPECT_EQ(LiveAccessibleObjects(), before) << "every object handed out went with its last reference";

    // Objects kept past their windows: About's window destroyed under its form, the clock's
    // with its form.
    Ref<IAccessible> clock, about;
    ASSERT_EQ(ClientOf(Form1->Handle(), clock), S_OK);
    ASSERT_EQ(ClientOf(formAbout->Handle(), about), S_OK);
    const HWND aboutWindow = formAbout->Handle();
    const HWND clockWindow = Form1->Handle();
    DestroyWindow(aboutWindow);
    Application->DestroyForms();
    EXPECT_FALSE(IsWindow(aboutWindow));
    EXPECT_FALSE(IsWindow(clockWindow));
    for (IAccessible* gone : {clock.get(), about.get()}) {
        BSTR s = nullptr;
        EXPECT_TRUE(FAILED(gone->get_accValue(kSelf, &s)));
        EXPECT_TRUE(FAILED(gone->get_accName(kSelf, &s)));
        EXPECT_EQ(s, nullptr);
        long count = -1;
        EXPECT_TRUE(FAILED(gone->get_accChildCount(&count)));
        EXPECT_TRUE(FAILED(gone->accDoDefaultAction(Id(5))));
    }
    clock.reset();
    about.reset();
    EXPECT_EQ(LiveAccessibleObjects(), 0);
    // Asking again for a window that is gone finds nothing of ours.
    for (HWND gone : {clockWindow, aboutWindow}) {
        Ref<IAccessible> again;
        EXPECT_TRUE(FAILED(ClientOf(gone, again)));
        EXPECT_EQ(again.get(), nullptr);
        EXPECT_EQ(LiveAccessibleObjects(), 0);
    }
}

// A screen reader's in-context hook asks for the objects of windows being destroyed, as their
// WM_DESTROY goes by: the first time for each, once the forms have begun to go.
struct DestroyAsker {
    struct Asked {
        HWND hwnd;
        IAccessible* object = nullptr;  // owned
        HRESULT name = S_OK, role = S_OK;  // what it answered there and then
        bool asked = false;
    };
    static inline std::vector<Asked> windows;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call->message == WM_DESTROY) {
            for (Asked& a : windows) {
                if (a.hwnd != call->hwnd || a.asked) continue;
                a.asked = true;
                if (FAILED(AccessibleObjectFromWindow(a.hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                      reinterpret_cast<void**>(&a.object)))) {
                    continue;
                }
                BSTR name = nullptr;
                a.name = a.object->get_accName(kSelf, &name);
                SysFreeString(name);
                VARIANT role;
                a.role = a.object->get_accRole(kSelf, &role);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

TEST_F(AccessibleTest, AnObjectFirstAskedForWhileItsWindowGoesAnswersNothingThenOrOnceItsFormIsFreed) {
    StartShown();
    TickAt(2015, 12, 26, 21, 9, 5);
    formAbout->Show();
    Pump();
    // Not asked for before: the two forms and About's button, an object of its own window.
    const TForm* forms[] = {Form1, formAbout};
    DestroyAsker::windows = {{Form1->Handle()}, {formAbout->Handle()}, {formAbout->Button1->Handle()}};
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &DestroyAsker::Hook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    freed_blocks::count = 0;
    freed_blocks::watching = true;
    Application->DestroyForms();
    freed_blocks::watching = false;
    UnhookWindowsHookEx(hook);
    for (const TForm* form : forms) EXPECT_TRUE(freed_blocks::Holds(form)) << "the form is freed";
    const char* names[] = {"the clock", "About", "About's OK"};
    for (std::size_t i = 0; i < DestroyAsker::windows.size(); ++i) {
        DestroyAsker::Asked& a = DestroyAsker::windows[i];
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(a.asked) << "its WM_DESTROY went by";
        ASSERT_NE(a.object, nullptr);
        // Asked while the form was being destroyed, its derived part already gone.
        EXPECT_EQ(a.name, CO_E_OBJNOTCONNECTED);
        EXPECT_EQ(a.role, CO_E_OBJNOTCONNECTED);
        // And now that the form is freed.
        BSTR s = nullptr;
        EXPECT_EQ(a.object->get_accName(kSelf, &s), CO_E_OBJNOTCONNECTED);
        EXPECT_EQ(s, nullptr);
        VARIANT v;
        EXPECT_EQ(a.object->get_accRole(kSelf, &v), CO_E_OBJNOTCONNECTED);
        EXPECT_EQ(a.object->accDoDefaultAction(kSelf), CO_E_OBJNOTCONNECTED);
        long count = -1;
        EXPECT_EQ(a.object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
        EXPECT_EQ(a.object->get_accFocus(&v), CO_E_OBJNOTCONNECTED);
        long x, y, w, h;
        EXPECT_EQ(a.object->accLocation(&x, &y, &w, &h, kSelf), CO_E_OBJNOTCONNECTED);
        a.object->Release();
        a.object = nullptr;
    }
    DestroyAsker::windows.clear();
    EXPECT_EQ(LiveAccessibleObjects(), 0);
}
