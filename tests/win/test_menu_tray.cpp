#include "fixture.h"
#include <cstdio>
using namespace testing_clock;

namespace {
HWND g_menu; RECT g_rect; int g_idle; HMENU g_hmenu; int g_count;
HHOOK g_hook;
LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l) {
    auto* cw = reinterpret_cast<CWPSTRUCT*>(l);
    if (code == HC_ACTION) {
        if (cw->message == WM_INITMENUPOPUP) { g_hmenu = (HMENU)cw->wParam; g_count = GetMenuItemCount(g_hmenu); }
        if (cw->message == WM_ENTERIDLE) { g_idle++; g_menu = (HWND)cw->lParam; GetWindowRect(g_menu, &g_rect); EndMenu(); }
    }
    return CallNextHookEx(g_hook, code, w, l);
}
}

TEST_F(ClockTest, Probe) {
    StartClock();
    ShowClock();
    HWND h = Form1->Handle();
    RECT r; GetWindowRect(h, &r);
    printf("hwnd %p vis %d rect %ld %ld %ld %ld owner %p app %p ownervis %d\n", (void*)h, IsWindowVisible(h), r.left, r.top, r.right, r.bottom,
      (void*)GetWindow(h, GW_OWNER), (void*)Application->Handle(), IsWindowVisible(Application->Handle()));
    g_hook = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
    SendMessageW(h, WM_TRAYICON, 1, WM_RBUTTONDOWN);
    printf("idle %d menu %p rect %ld %ld count %d\n", g_idle, (void*)g_menu, g_rect.left, g_rect.top, g_count);
    UnhookWindowsHookEx(g_hook);
    printf("notify %zu\n", Record().notify.size());
}
