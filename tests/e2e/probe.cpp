// probe.exe: looks at Wine's "shell" desktop from outside the clock and prints what it sees, one
// JSON object per command on stdout. Run as a plain `wine probe.exe CMD...` with the same
// WINEPREFIX and DISPLAY as the desktop; it joins the desktop itself.
//
// Commands:
//   wait[=MS]     wait until the clock window is visible, then as `clock`
//   clock         the clock window: rects, styles, owner, foreground
//   windows       visible top-level windows
//   tray          the taskbar window and all its descendants
//   control[=MS]  show an ordinary window for MS ms (taskbar button control case), then as `tray`
//   taskbarcreated  broadcast the shell's "TaskbarCreated" message
//   close         post WM_CLOSE to the clock
//   queryend      send WM_QUERYENDSESSION to the clock, print its answer
//   gone[=MS]     wait until no clock window exists
//   sleep=MS
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    for (unsigned char c : s) {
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
    RECT r{};
    GetWindowRect(w, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return "{\"hwnd\":" + Num(reinterpret_cast<std::uintptr_t>(w)) + ",\"class\":" + Quote(ClassOf(w)) +
           ",\"title\":" + Quote(TitleOf(w)) + ",\"rect\":" + RectJson(r) +
           ",\"visible\":" + (IsWindowVisible(w) ? "true" : "false") + ",\"pid\":" + Num(pid) +
           ",\"style\":" + Num(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE))) +
           ",\"exstyle\":" + Num(static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE))) + "}";
}

HWND FindClock() { return FindWindowW(L"KelvoWindow", L" KELVO Clock"); }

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
    std::string out = "{\"cmd\":\"windows\",\"windows\":[";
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

std::string ControlJson(DWORD ms) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"E2EControl";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);
    const HWND w = CreateWindowExW(0, wc.lpszClassName, L"E2E control", WS_OVERLAPPEDWINDOW, 600, 300, 200, 120,
                                   nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    Pump(ms);
    std::string out = TrayJson("control");
    DestroyWindow(w);
    Pump(100);
    return out;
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

}  // namespace

int main(int argc, char** argv) {
    if (!JoinShellDesktop()) {
        std::printf("{\"error\":\"no shell desktop\"}\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string cmd = arg.substr(0, arg.find('='));
        std::string out;
        if (cmd == "wait") {
            const DWORD end = GetTickCount() + ArgMs(arg, 10000);
            HWND w = nullptr;
            while (!((w = FindClock()) && IsWindowVisible(w)) && static_cast<int>(end - GetTickCount()) > 0) Sleep(50);
            out = ClockJson();
        } else if (cmd == "clock") {
            out = ClockJson();
        } else if (cmd == "windows") {
            out = WindowsJson();
        } else if (cmd == "tray") {
            out = TrayJson("tray");
        } else if (cmd == "control") {
            out = ControlJson(ArgMs(arg, 1500));
        } else if (cmd == "taskbarcreated") {
            const UINT msg = RegisterWindowMessageW(L"TaskbarCreated");
            const BOOL ok = PostMessageW(HWND_BROADCAST, msg, 0, 0);
            out = "{\"cmd\":\"taskbarcreated\",\"ok\":" + std::string(ok ? "true" : "false") + "}";
        } else if (cmd == "close") {
            const HWND w = FindClock();
            const BOOL ok = w && PostMessageW(w, WM_CLOSE, 0, 0);
            out = "{\"cmd\":\"close\",\"ok\":" + std::string(ok ? "true" : "false") + "}";
        } else if (cmd == "queryend") {
            const HWND w = FindClock();
            DWORD_PTR result = 0;
            const bool ok =
                w && SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
            out = "{\"cmd\":\"queryend\",\"ok\":" + std::string(ok ? "true" : "false") + ",\"result\":" + Num(result) +
                  "}";
        } else if (cmd == "gone") {
            const DWORD end = GetTickCount() + ArgMs(arg, 10000);
            while (FindClock() && static_cast<int>(end - GetTickCount()) > 0) Sleep(50);
            out = "{\"cmd\":\"gone\",\"gone\":" + std::string(FindClock() ? "false" : "true") + "}";
        } else if (cmd == "sleep") {
            Sleep(ArgMs(arg, 0));
            out = "{\"cmd\":\"sleep\"}";
        } else {
            out = "{\"cmd\":" + Quote(cmd) + ",\"error\":\"unknown command\"}";
        }
        std::printf("%s\n", out.c_str());
        std::fflush(stdout);
    }
    return 0;
}
