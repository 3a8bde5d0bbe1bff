#include "fixture.h"
#include <cstdio>
#include "winui/inifile.h"
using namespace testing_clock;
static BOOL CALLBACK Mon(HMONITOR m, HDC, LPRECT, LPARAM) {
    MONITORINFO i{sizeof(i)}; GetMonitorInfoW(m, &i);
    printf("mon %ld %ld %ld %ld work %ld %ld %ld %ld\n", i.rcMonitor.left, i.rcMonitor.top, i.rcMonitor.right, i.rcMonitor.bottom, i.rcWork.left, i.rcWork.top, i.rcWork.right, i.rcWork.bottom);
    return TRUE;
}
static void Dump(const std::string& s) { for (unsigned char c : s) { if (c=='\r') printf("\\r"); else if (c=='\n') printf("\\n\n"); else putchar(c);} printf("<END>\n"); }
TEST_F(ClockTest, Explore) {
    EnumDisplayMonitors(nullptr, nullptr, &Mon, 0);
    StartClock();
    printf("after start exists=%d\n", (int)std::filesystem::exists(IniPath()));
    printf("bounds %d %d %d %d\n", Form1->Left(), Form1->Top(), Form1->Width(), Form1->Height());
    ShowClock();
    StopClock();
    Dump(ReadIni());
    // read-only file
    WriteIni("[settings]\r\nxpos=50\r\n");
    SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_READONLY);
    {
        TIniFile ini(IniPath().wstring());
        try { ini.WriteInteger(L"settings", L"xpos", 77); printf("ro write ok\n"); } catch (...) { printf("ro write threw\n"); }
        printf("reread %d\n", ini.ReadInteger(L"settings", L"xpos", -1));
    }
    Dump(ReadIni());
    SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteIni("[settings]\r\nxpos= 20 \r\nypos=\"abc\"\r\n");
    {
        TIniFile ini(IniPath().wstring());
        printf("xpos %ls| ypos %ls|\n", ini.ReadString(L"settings", L"xpos", L"?").c_str(), ini.ReadString(L"settings", L"ypos", L"?").c_str());
    }
    std::filesystem::remove(IniPath());
    std::filesystem::create_directory(IniPath());
    {
        TIniFile ini(IniPath().wstring());
        try { ini.WriteInteger(L"settings", L"xpos", 77); printf("dir write ok\n"); } catch (...) { printf("dir write threw\n"); }
    }
}
