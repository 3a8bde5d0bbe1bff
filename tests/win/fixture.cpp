/*
 * Runs the clock application inside a test process and records what it asks of the system. SetUp
 * gives each test its own empty folder and puts recorders and stubs into the table that System()
 * returns; they share the state behind Record(), which tests set beforehand and read afterwards.
 * Helpers start, show, tick and stop the clock, pump its messages and take pixel copies of its
 * windows. Popup menus are recorded separately, once RecordPopups has been called. The rest gives
 * the tests a desktop of their own under Wine, tells why real input is refused, and swaps entries
 * in the executable's import table.
 */
#include "fixture.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include <fstream>
#include <sstream>
#include <utility>

#include "core/colour.h"
#include "core/glyphs.h"

namespace testing_clock {

using namespace winui;

namespace {

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAW data) {
    // The structure is copied, so a test can read it after the caller's own has gone.
    Record().notify.push_back({message, *data});
    return TRUE;
}

HINSTANCE WINAPI RecordShell(HWND owner, LPCWSTR operation, LPCWSTR target, LPCWSTR, LPCWSTR, INT show) {
    Record().shell.push_back({owner, operation ? operation : L"", target ? target : L"", show});
    // ShellExecute reports success with a value above 32, so 42 lets the caller carry on as if the
    // target had opened.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

BOOL WINAPI RecordSound(LPCWSTR sound, UINT flags) {
    Record().sounds.push_back(sound);
    Record().soundFlags.push_back(flags);
    return TRUE;
}

BOOL WINAPI StubCursor(LPPOINT pt) {
    // On failure the caller's point stays untouched.
    if (Record().cursorFails) return FALSE;
    *pt = Record().cursor;
    return TRUE;
}

void WINAPI StubNow(SYSTEMTIME* st) { *st = Record().now; }

std::wstring StubFolder() { return Record().folder; }

// A crash, or a trap of undefined behaviour in the sanitised build, ends the run at once with its
// code and address, where Wine would start a debugger and the run would wait for it.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* e) {
    std::fprintf(stderr, "\nUnhandled exception %08lx at %p\n", e->ExceptionRecord->ExceptionCode,
                 e->ExceptionRecord->ExceptionAddress);
    // TerminateProcess does not flush C streams, so the message has to be written out first.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}
// Initialising this constant installs the filter before main, so crashes during later start-up are
// reported too.
const LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = SetUnhandledExceptionFilter(&EndOnCrash);

}  // namespace

Recorded& Record() {
    // Being local, the record is built on first use and does not depend on the initialisation
    // order of other source files.
    static Recorded recorded;
    return recorded;
}

// Works only while a test is running, since the name comes from the current test. Parameterised
// names contain slashes: "All/Suite.Case/0" gives the single folder "All_Suite.Case_0".
std::filesystem::path TestFolder() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '_';
    }
    return std::filesystem::path(exe).parent_path() / "work" / name;
}

void ClockTest::SetUp() {
    Record() = Recorded{};
    const std::filesystem::path folder = TestFolder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The folder is handed out with its trailing backslash, and this must follow the reset of the
    // record above, which would clear it.
    Record().folder = folder.wstring() + L"\\";
    SystemCalls& sys = System();
    sys.NotifyIcon = &RecordNotify;
    sys.ShellExecute = &RecordShell;
    sys.PlayWave = &RecordSound;
    sys.GetCursorPos = &StubCursor;
    sys.Now = &StubNow;
    sys.ProgramFolder = &StubFolder;
    LanguageFile = L"german.lng";
    FormatSettings.TwelveHourClock = false;
}

void ClockTest::TearDown() {
    // The clock stops while the recorders are still in place, so whatever it calls on closing does
    // not reach the real system.
    StopClock();
    System() = SystemCalls{};
}

void ClockTest::StartClock() {
    app_ = std::make_unique<TApplication>();
    Application->Initialize();
    Application->SetTitle(L"KELVO Clock");
    Application->CreateForm(Form1);
    Application->CreateForm(formAbout);
    started_ = true;
}

void ClockTest::ShowClock() {
    Application->MainForm->Show();
    Pump();
}

void ClockTest::StartShown() {
    StartClock();
    // The real timer is stopped before the first messages are pumped, so ticks come from TickAt
    // with a time the test has chosen.
    Form1->Timer1->SetEnabled(false);
    ShowClock();
}

void ClockTest::Choose(std::size_t index) {
    const HWND hwnd = Form1->Handle();
    // The index counts from 0, but a popup result of 0 means that nothing was chosen, so index 2
    // is answered as 3. RecordPopups must have been called for this answer to be used.
    Popups().answer = static_cast<UINT>(index + 1);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(320, 240));
    // SendMessageW returns only after the window has handled the message, so the answer can be
    // cleared here.
    Popups().answer = 0;
}

void ClockTest::StopClock() {
    // A test may stop the clock itself; the call from TearDown then does nothing.
    if (!started_) return;
    started_ = false;
    Application->DestroyForms();
    app_.reset();
    Form1 = nullptr;
    formAbout = nullptr;
    Pump();
}

void ClockTest::TickAt(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    // The third field is the day of the week, which stays 0 whatever the date.
    Record().now = SYSTEMTIME{year, month, 0, day, hour, minute, second, 0};
    Form1->Timer1Timer(nullptr);
}

void ClockTest::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;  // a closed main form; the test looks at that itself
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::filesystem::path ClockTest::IniPath() const { return std::filesystem::path(Record().folder) / "KELVOCLOCK.INI"; }

void ClockTest::WriteIni(const std::string& text) const {
    // Binary mode keeps line ends exactly as the test gives them; an existing file is replaced.
    std::ofstream out(IniPath(), std::ios::binary);
    out << text;
}

// A missing file reads as an empty string, just like an empty one.
std::string ClockTest::ReadIni() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The client area into a 32-bit bitmap: painted by the window itself, or read off its window DC.
ClientShot Shoot(HWND hwnd, bool fromScreen) {
    RECT client{};
    GetClientRect(hwnd, &client);
    ClientShot shot;
    shot.width = client.right;
    shot.height = client.bottom;
    // An empty client area yields its size and no pixels, as no bitmap can be made for it.
    if (shot.width <= 0 || shot.height <= 0) return shot;
    BITMAPINFO bi{};
    // The negative height puts the top row first, and 32-bit rows need no padding, so pixel (x, y)
    // lies at y * width + x.
    bi.bmiHeader = {sizeof(bi.bmiHeader), shot.width, -shot.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    if (fromScreen) {
        HDC screen = GetDC(hwnd);
        BitBlt(dc, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
        ReleaseDC(hwnd, screen);
    } else {
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    }
    // GDI may batch its drawing; it must be finished before the bits are read directly.
    GdiFlush();
    const auto* px = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < shot.width * shot.height; ++i) {
        // A bitmap pixel reads as 0x00RRGGBB and a COLORREF as 0x00BBGGRR: pure red changes from
        // 0x00FF0000 to 0x000000FF.
        shot.pixels.push_back(kelvo::swapRedBlue(px[i]));
    }
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return shot;
}

}  // namespace

ClientShot ShootClient(HWND hwnd) { return Shoot(hwnd, false); }
ClientShot ShootScreen(HWND hwnd) { return Shoot(hwnd, true); }

std::uint32_t GlyphColour(int index, int x, int y) {
    return kelvo::glyphPixels(index)[static_cast<std::size_t>(y * kelvo::kGlyphSize + x)] ? kelvo::kGlyphInk
                                                                                        : kelvo::kGlyphGround;
}

// Returns the first glyph that matches in every pixel, or -1 if the size differs or none matches.
// The position p runs row by row, so p = kGlyphSize + 2 is column 2 of row 1.
int GlyphOf(const TBitmap& bitmap) {
    if (bitmap.Width() != kelvo::kGlyphSize || bitmap.Height() != kelvo::kGlyphSize) return -1;
    for (int g = 0; g < kelvo::kGlyphCount; ++g) {
        bool same = true;
        for (int p = 0; same && p < kelvo::kGlyphSize * kelvo::kGlyphSize; ++p) {
            same = bitmap.Pixel(p % kelvo::kGlyphSize, p / kelvo::kGlyphSize) ==
                   GlyphColour(g, p % kelvo::kGlyphSize, p / kelvo::kGlyphSize);
        }
        if (same) return g;
    }
    return -1;
}

PopupRecord& Popups() {
    static PopupRecord record;
    return record;
}

// Empties the window's queue of posted messages without dispatching them, rather than stopping at
// the first WM_NULL.
bool TakePostedNull(HWND hwnd) {
    bool found = false;
    MSG msg;
    while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) found = found || msg.message == WM_NULL;
    return found;
}

namespace {

BOOL WINAPI RecordPopup(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    // The foreground window and the posted WM_NULL are sampled before anything else, as they stand
    // when the menu would open. A WM_NULL posted after the menu closes is left for the test to
    // take.
    PopupCall call{x, y, flags, owner, GetForegroundWindow(), TakePostedNull(owner), {}};
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW mii{sizeof(mii)};
        mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        mii.dwTypeData = text;
        // GetMenuItemInfoW overwrites this with the text's length, so each item starts with a
        // fresh structure.
        mii.cch = 128;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii);
        call.items.push_back({text, mii.fType, mii.fState});
    }
    Popups().calls.push_back(std::move(call));
    return static_cast<BOOL>(Popups().answer);
}

}  // namespace

void RecordPopups() {
    // Calls and answers of an earlier test are dropped here, since SetUp does not touch this
    // record. TearDown takes the recorder out again with the rest of the table.
    Popups() = PopupRecord{};
    System().TrackPopup = &RecordPopup;
}

TestDesktop::TestDesktop(std::wstring name, bool wine) : name_(std::move(name)) {
    if (!wine) return;
    constexpr wchar_t kSize[] = L"1024x768";
    // The size is registered before the desktop is created under that name. The byte count
    // includes the terminating zero.
    registered_ = RegSetKeyValueW(HKEY_CURRENT_USER, kSizesKey, name_.c_str(), REG_SZ, kSize, sizeof(kSize)) ==
                  ERROR_SUCCESS;
    desktop_ = CreateDesktopW(name_.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop_) return;
    // The thread must join the desktop before it has windows.
    const HDESK before = GetThreadDesktop(GetCurrentThreadId());
    // The former desktop is remembered only if the move succeeded; the destructor then closes the
    // new one only after the thread has gone back.
    if (SetThreadDesktop(desktop_)) left_ = before;
}

TestDesktop::~TestDesktop() {
    if (registered_) RegDeleteKeyValueW(HKEY_CURRENT_USER, kSizesKey, name_.c_str());
    // A thread that has windows cannot go back; its desktop then goes with the process.
    if (desktop_ && (!left_ || SetThreadDesktop(left_))) CloseDesktop(desktop_);
}

namespace {

// Built before main, so the thread joins the desktop before a test opens windows. The process id
// keeps parallel runs apart.
const TestDesktop testDesktop(L"kelvo_win_tests_" + std::to_wstring(GetCurrentProcessId()), wine::Running());

std::wstring ObjectName(HANDLE object) {
    wchar_t name[256] = {};
    // The size is in bytes, and one character is held back so that the name stays terminated.
    return GetUserObjectInformationW(object, UOI_NAME, name, sizeof(name) - sizeof(wchar_t), nullptr) ? name : L"?";
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

// An empty result means that no obstacle was found; otherwise the text gives the reason.
std::string InputRefusal() {
    if (wine::Running()) return "";
    USEROBJECTFLAGS flags{};
    if (GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags), nullptr) &&
        !(flags.dwFlags & WSF_VISIBLE)) {
        return "no real input here: the window station \"" + Narrow(ObjectName(GetProcessWindowStation())) +
               "\" is not interactive (a service account, or a runner without an interactive session)";
    }
    const HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (!input) {
        return "no real input here: OpenInputDesktop failed (error " + std::to_string(GetLastError()) +
               "): the session is locked or has no interactive desktop";
    }
    const std::wstring inputName = ObjectName(input), ours = ObjectName(GetThreadDesktop(GetCurrentThreadId()));
    CloseDesktop(input);
    if (inputName != ours) {
        return "no real input here: the input desktop is \"" + Narrow(inputName) + "\", not the tests' \"" +
               Narrow(ours) + "\" (a locked session shows \"Winlogon\")";
    }
    return "";
}

std::string ForegroundRefusal(HWND window) {
    if (std::string why = InputRefusal(); !why.empty()) return why;
    SetForegroundWindow(window);
    // The outcome is judged by the window actually in front, not by what SetForegroundWindow
    // returns; under Wine it is not checked.
    if (wine::Running() || GetForegroundWindow() == window) return "";
    return "Windows keeps the foreground from this process (another program has the user's input)";
}

std::string RefusedInput(const char* call, DWORD error) {
    return std::string(call) + " was refused (error " + std::to_string(error) + "): this desktop takes no real input";
}

// Finds where the executable keeps the address of an imported function, or returns null. The DLL
// name is compared without regard to case, the function name exactly. Imports of other modules are
// not searched.
void** ImportSlot(const char* dll, const char* name) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        // The thunks are 8 bytes wide but may lie on 4-byte boundaries: they are copied, not read in place.
        BYTE* names = base + d->OriginalFirstThunk;
        BYTE* slots = base + d->FirstThunk;
        // Names and addresses are parallel arrays: the third name, 16 bytes into one, belongs to
        // the slot 16 bytes into the other.
        for (IMAGE_THUNK_DATA thunk{};; names += sizeof(thunk), slots += sizeof(thunk)) {
            std::memcpy(&thunk, names, sizeof(thunk));
            if (!thunk.u1.AddressOfData) break;
            // An import by ordinal has no name to follow, so it must be skipped before the entry
            // is used as an offset.
            if (IMAGE_SNAP_BY_ORDINAL(thunk.u1.Ordinal)) continue;
            const char* byName = reinterpret_cast<const char*>(base + thunk.u1.AddressOfData) +
                                 offsetof(IMAGE_IMPORT_BY_NAME, Name);
            if (std::strcmp(byName, name) == 0) return reinterpret_cast<void**>(slots);
        }
    }
    return nullptr;
}

ImportSwap::ImportSwap(void** slot, void* target) : slot_(slot) {
    // A null slot, as ImportSlot returns when it finds nothing, turns the whole swap into a no-op.
    if (!slot_) return;
    std::memcpy(&original_, slot_, sizeof(original_));
    Put(target);
}

ImportSwap::~ImportSwap() {
    // Two swaps of one slot must end in reverse order, or the earlier target comes back.
    if (slot_) Put(original_);
}

void ImportSwap::Put(void* target) {
    DWORD old = 0;
    // The import table may be write-protected once loaded, so its page is opened for the write and
    // then given its old protection back.
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old);
    std::memcpy(slot_, &target, sizeof(target));
    VirtualProtect(slot_, sizeof(void*), old, &old);
}

}  // namespace testing_clock
