#include "fixture.h"

#include <fstream>
#include <sstream>

namespace testing_clock {

namespace {

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAW data) {
    Record().notify.push_back({message, *data});
    return TRUE;
}

HINSTANCE WINAPI RecordShell(HWND owner, LPCWSTR operation, LPCWSTR target, LPCWSTR, LPCWSTR, INT show) {
    Record().shell.push_back({owner, operation ? operation : L"", target ? target : L"", show});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

BOOL WINAPI RecordSound(LPCWSTR sound, UINT flags) {
    Record().sounds.push_back(sound);
    Record().soundFlags.push_back(flags);
    return TRUE;
}

BOOL WINAPI StubCursor(LPPOINT pt) {
    if (Record().cursorFails) return FALSE;
    *pt = Record().cursor;
    return TRUE;
}

void WINAPI StubNow(SYSTEMTIME* st) { *st = Record().now; }

std::wstring StubFolder() { return Record().folder; }

}  // namespace

Recorded& Record() {
    static Recorded recorded;
    return recorded;
}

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

void ClockTest::StopClock() {
    if (!started_) return;
    started_ = false;
    Application->DestroyForms();
    app_.reset();
    Form1 = nullptr;
    formAbout = nullptr;
    Pump();
}

void ClockTest::TickAt(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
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
    std::ofstream out(IniPath(), std::ios::binary);
    out << text;
}

std::string ClockTest::ReadIni() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testing_clock
