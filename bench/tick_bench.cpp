// tick_bench.exe: runs the clock's tick 10,000 times in-process at full speed and counts what the
// process holds after the first tick and after the last: GDI objects, USER objects, heap bytes
// and the resident memory of the Wine process. Prints one line per figure and "LEAK" lines for
// any difference; the exit code is 0 when nothing grew. Then times the steps of a tick one by
// one, and the two ways of painting a changed cell: straight into the window, or invalidated and
// painted in WM_PAINT.
//
// Wine 8 answers GetGuiResources with 0, so the objects are counted directly:
// - GDI: Wine keeps its GDI handle table in the PEB (GdiSharedHandleTable), one 24-byte entry per
//   handle with the object type; a live entry has a non-zero type.
// - USER: windows, menus, icons and cursors share one handle space (index * 2 + 0x20); a handle
//   with a zero generation matches any generation, so IsWindow, IsMenu and the cursor frame query
//   over every index find every live object. Both counters are checked against objects made here.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <array>
#include <string>

#include "core/face.h"
#include "src/uAbout.h"
#include "src/uMain.h"
#include "winui/application.h"
#include "winui/platform.h"

using namespace winui;

namespace {

constexpr int kTicks = 10000;

// ---- the clock's outside world --------------------------------------------------------------

ULONGLONG fakeNow = 0;  // FILETIME units; each tick is one second later
int chimes = 0;

void WINAPI BenchNow(SYSTEMTIME* st) {
    FILETIME ft{static_cast<DWORD>(fakeNow), static_cast<DWORD>(fakeNow >> 32)};
    FileTimeToSystemTime(&ft, st);
}
BOOL WINAPI CountChime(LPCWSTR, UINT) {
    ++chimes;
    return TRUE;
}
BOOL WINAPI NoTrayIcon(DWORD, PNOTIFYICONDATAW) { return TRUE; }

std::wstring BenchFolder() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    folder.resize(folder.find_last_of(L'\\') + 1);
    folder += L"tick_bench_work\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- counting -------------------------------------------------------------------------------

struct GdiEntry {  // Wine's GDI_HANDLE_ENTRY
    std::uint64_t object;
    std::uint32_t owner;
    std::uint16_t unique;  // bit 7: stock object
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t userPointer;
};
static_assert(sizeof(GdiEntry) == 24);
constexpr int kGdiHandles = 0x10000;

// GCC takes the TEB read for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
const GdiEntry* GdiTable() {
    const auto* peb = reinterpret_cast<const std::uint8_t*>(NtCurrentTeb()->ProcessEnvironmentBlock);
#if defined(_WIN64)
    constexpr std::size_t kOffset = 0xF8;
#else
    constexpr std::size_t kOffset = 0x94;
#endif
    const GdiEntry* table = nullptr;
    std::memcpy(&table, peb + kOffset, sizeof(table));
    return table;
}
#pragma GCC diagnostic pop

const char* GdiTypeName(std::uint8_t type) {
    switch (type) {
        case 0x01: return "dc";
        case 0x41: return "memory dc";
        case 0x04: return "region";
        case 0x08: return "palette";
        case 0x09: return "bitmap";
        case 0x0a: return "font";
        case 0x10: return "brush";
        case 0x30: return "pen";
        case 0x50: return "extpen";
        default: return "other";
    }
}

using HCursorFrameInfo = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);

struct Counts {
    std::array<int, 256> gdi{};  // non-stock objects by type; no heap use, so the heap figure stays honest
    int gdiTotal = 0;
    int windows = 0, menus = 0, icons = 0;
    std::size_t heapBytes = 0, heapBlocks = 0;
    long rssAnonKb = -1, vmRssKb = -1;
};

void CountGdi(Counts& c) {
    const GdiEntry* table = GdiTable();
    if (!table) return;
    for (int i = 0; i < kGdiHandles; ++i) {
        const GdiEntry& e = table[i];
        if (!e.type || (e.unique & 0x80)) continue;
        ++c.gdi[e.type];
        ++c.gdiTotal;
    }
}

void CountUser(Counts& c) {
    static const auto frameInfo =
        reinterpret_cast<HCursorFrameInfo>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
    const DWORD self = GetCurrentProcessId();
    for (UINT_PTR h = 0x20; h <= 0xFFEF; h += 2) {
        if (IsWindow(reinterpret_cast<HWND>(h))) {
            DWORD pid = 0;
            GetWindowThreadProcessId(reinterpret_cast<HWND>(h), &pid);
            if (pid == self) ++c.windows;
        } else if (IsMenu(reinterpret_cast<HMENU>(h))) {
            ++c.menus;
        } else if (frameInfo) {
            DWORD rate = 0, frames = 0;
            if (frameInfo(reinterpret_cast<HCURSOR>(h), 0, 0, &rate, &frames)) ++c.icons;
        }
    }
}

void CountMemory(Counts& c) {
    HANDLE heaps[64];
    const DWORD n = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < n && i < 64; ++i) {
        PROCESS_HEAP_ENTRY entry{};
        HeapLock(heaps[i]);
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                c.heapBytes += entry.cbData;
                ++c.heapBlocks;
            }
        }
        HeapUnlock(heaps[i]);
    }
    // The Wine process itself, as Linux sees it.
    if (std::FILE* status = std::fopen("Z:\\proc\\self\\status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            std::sscanf(line, "RssAnon: %ld", &c.rssAnonKb);
            std::sscanf(line, "VmRSS: %ld", &c.vmRssKb);
        }
        std::fclose(status);
    }
}

Counts CountAll() {
    Counts c;
    CountMemory(c);
    CountGdi(c);
    CountUser(c);
    return c;
}

// The counters must see what is made under their eyes, or their zeros prove nothing.
bool CountersWork() {
    // Once first: the first window of a system class may load the library behind it (under the
    // manifest, the common controls), whose own objects are not the ones counted here.
    DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    const Counts before = CountAll();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HMENU menu = CreatePopupMenu();
    BYTE andMask[32], xorMask[32];
    std::memset(andMask, 0xFF, sizeof andMask);
    std::memset(xorMask, 0, sizeof xorMask);
    HICON icon = CreateIcon(nullptr, 16, 16, 1, 1, andMask, xorMask);
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const Counts during = CountAll();
    DestroyWindow(window);
    DestroyIcon(icon);
    DestroyMenu(menu);
    DeleteObject(brush);
    const bool gdi = during.gdi[0x10] == before.gdi[0x10] + 1;
    const bool ok = gdi && during.menus == before.menus + 1 && during.icons == before.icons + 1 &&
                    during.windows == before.windows + 1;
    std::printf("counter check: brush %+d, menu %+d, icon %+d, window %+d -> %s\n",
                during.gdi[0x10] - before.gdi[0x10], during.menus - before.menus, during.icons - before.icons,
                during.windows - before.windows, ok ? "ok" : "FAILED");
    return ok;
}

// Microseconds per run of `step`, the mean of `runs` runs (wall time, wineserver round trips included).
template <typename Step>
double MicrosecondsPer(int runs, Step step) {
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < runs; ++i) step(i);
    QueryPerformanceCounter(&t1);
    return static_cast<double>(t1.QuadPart - t0.QuadPart) * 1e6 / static_cast<double>(f.QuadPart) / runs;
}

// The tick's steps, each on its own, and the two paint paths for one cell and for sixteen.
void TimeSteps() {
    constexpr int kRuns = 2000;
    TImage* const seconds = Form1->Image6;
    const HWND panel = Form1->Panel1->Handle();
    const auto glyphInto = [](TImage* cell, int i) { Form1->ImageList1->GetBitmap(i % 10, cell->Picture()->Bitmap()); };
    std::printf("Steps of a tick, in-process (us, mean of %d):\n", kRuns);
    const auto line = [](const char* what, double us) { std::printf("  %-58s %8.1f\n", what, us); };
    line("the whole tick, one second after the last", MicrosecondsPer(kRuns, [](int) {
        TPaintBatch batch;
        Form1->Timer1Timer(nullptr);
        fakeNow += 10000000ULL;
    }));
    line("  time text and digits (clock, face digits, plan)", MicrosecondsPer(kRuns, [](int) {
        const kelvo::FaceDigits digits = kelvo::faceDigits(Now(), FormatSettings.TwelveHourClock);
        volatile int first = kelvo::tickPlan(digits, LanguageFile)[0].glyph;
        (void)first;
    }));
    line("  glyph copies (sixteen GetBitmap)", MicrosecondsPer(kRuns, [&](int i) {
        for (int n = 1; n <= 16; ++n) glyphInto(Form1->Cell(n), i + n);
    }));
    line("  the window DC (GetDC and ReleaseDC of the panel)", MicrosecondsPer(kRuns, [&](int) {
        ReleaseDC(panel, GetDC(panel));
    }));
    line("  one changed cell straight into the window, with its DC", MicrosecondsPer(kRuns, [&](int i) {
        glyphInto(seconds, i);
        TPaintBatch batch;
        seconds->Refresh();
    }));
    line("  one changed cell invalidated, painted in WM_PAINT", MicrosecondsPer(kRuns, [&](int i) {
        glyphInto(seconds, i);
        seconds->Invalidate();
        UpdateWindow(panel);
    }));
    line("  sixteen changed cells straight into the window, one DC", MicrosecondsPer(kRuns, [&](int i) {
        TPaintBatch batch;
        for (int n = 1; n <= 16; ++n) {
            glyphInto(Form1->Cell(n), i + n);
            Form1->Cell(n)->Refresh();
        }
    }));
    line("  sixteen changed cells in one WM_PAINT", MicrosecondsPer(kRuns, [&](int i) {
        for (int n = 1; n <= 16; ++n) glyphInto(Form1->Cell(n), i + n);
        InvalidateRect(panel, nullptr, FALSE);
        UpdateWindow(panel);
    }));
    Pump();
}

bool Compare(const char* what, long long first, long long last) {
    std::printf("%-26s %12lld %12lld %+8lld\n", what, first, last, last - first);
    return first == last;
}

}  // namespace

int main() {
    SYSTEMTIME start{2015, 12, 6, 26, 23, 59, 50, 0};  // 10,000 s from here crosses midnight and six chimes
    FILETIME ft;
    SystemTimeToFileTime(&start, &ft);
    fakeNow = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    SystemCalls& sys = System();
    sys.Now = &BenchNow;
    sys.PlayWave = &CountChime;
    sys.NotifyIcon = &NoTrayIcon;
    sys.ProgramFolder = &BenchFolder;

    if (!GdiTable()) {
        std::printf("no GDI handle table in the PEB\n");
        return 2;
    }

    TApplication app;
    Application->Initialize();
    Application->SetTitle(L"KELVO Clock");
    Application->CreateForm(Form1);
    Application->CreateForm(formAbout);
    Form1->Timer1->SetEnabled(false);  // the ticks below are the only ones
    Application->MainForm->Show();
    Pump();

    const bool countersOk = CountersWork();

    auto tick = [] {
        Form1->Timer1Timer(nullptr);
        Pump();
        fakeNow += 10000000ULL;
    };
    tick();
    const Counts first = CountAll();
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < kTicks; ++i) tick();
    QueryPerformanceCounter(&t1);
    const Counts last = CountAll();

    const double seconds = static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart);
    std::printf("%d ticks in %.2f s (%.0f us per tick), %d chimes\n", kTicks, seconds, seconds * 1e6 / kTicks,
                chimes);
    std::printf("%-26s %12s %12s %8s\n", "", "first tick", "+10000", "growth");
    bool same = true;
    same &= Compare("GDI objects", first.gdiTotal, last.gdiTotal);
    for (std::size_t type = 0; type < first.gdi.size(); ++type) {
        if (!first.gdi[type] && !last.gdi[type]) continue;
        char name[40];
        std::snprintf(name, sizeof name, "  %s", GdiTypeName(static_cast<std::uint8_t>(type)));
        same &= Compare(name, first.gdi[type], last.gdi[type]);
    }
    same &= Compare("USER windows", first.windows, last.windows);
    same &= Compare("USER menus", first.menus, last.menus);
    same &= Compare("USER icons and cursors", first.icons, last.icons);
    same &= Compare("heap bytes in use", static_cast<long long>(first.heapBytes), static_cast<long long>(last.heapBytes));
    same &= Compare("heap blocks in use", static_cast<long long>(first.heapBlocks), static_cast<long long>(last.heapBlocks));
    // Resident memory is the system's view, pages touched by Wine too: reported, not judged.
    Compare("RssAnon KB (Wine process)", first.rssAnonKb, last.rssAnonKb);
    Compare("VmRSS KB (Wine process)", first.vmRssKb, last.vmRssKb);
    std::printf("RESULT %s\n", same && countersOk ? "no-growth" : "GROWTH");
    TimeSteps();
    Application->DestroyForms();
    return same && countersOk ? 0 : 1;
}
