#include "fixture.h"
#include <cstdio>
using namespace testing_clock;

TEST_F(ClockTest, Probe) {
    HDESK d = CreateDesktopW(L"kelvo_win_tests", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    BOOL ok = SetThreadDesktop(d);
    printf("desk %p ok %d err %lu\n", static_cast<void*>(d), ok, GetLastError());
    DWORD t0 = GetTickCount();
    StartClock();
    DWORD t1 = GetTickCount();
    Form1->SetVisible(true);
    DWORD t2 = GetTickCount();
    SetForegroundWindow(Form1->Handle());
    DWORD t3 = GetTickCount();
    Pump();
    DWORD t4 = GetTickCount();
    RECT r; GetWindowRect(Form1->Handle(), &r);
    printf("%lu %lu %lu %lu  %ld %ld %ld %ld\n", t1-t0, t2-t1, t3-t2, t4-t3, r.left, r.top, r.right, r.bottom);
    StopClock();
    printf("stop %lu\n", GetTickCount()-t4);
}
