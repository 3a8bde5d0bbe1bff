// A running clock inside the test process: the application object and both windows, with the
// shell, the sound device, the clock and the program folder replaced by recorders and stubs.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/uAbout.h"
#include "src/uMain.h"
#include "winui/application.h"
#include "winui/platform.h"
#include "winui/wine.h"

namespace testing_clock {

struct NotifyCall {
    DWORD message;
    NOTIFYICONDATAW data;
};
struct ShellCall {
    HWND owner;
    std::wstring operation;  // empty for the default action
    std::wstring target;
    int show;
};

// What the stand-ins saw; cleared for every test.
struct Recorded {
    std::vector<NotifyCall> notify;
    std::vector<ShellCall> shell;
    std::vector<const void*> sounds;  // addresses handed to the sound call
    std::vector<UINT> soundFlags;
    SYSTEMTIME now{2015, 12, 6, 26, 9, 5, 7, 0};  // Saturday 26.12.2015 09:05:07.000
    bool cursorFails = false;
    POINT cursor{300, 200};
    std::wstring folder;
};
Recorded& Record();

// The test's own program folder under the build folder: <test exe folder>\work\<name>\.
std::filesystem::path TestFolder();

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the application and both windows, as the main block does (without Run).
    void StartClock();
    // Shows the main window as Run does, and handles what is waiting.
    void ShowClock();
    void StopClock();
    // Started and shown, with the ticks left to the test.
    void StartShown();
    // A right click on the main window, answered by choosing the item at `index` (RecordPopups first).
    void Choose(std::size_t index);
    // One tick at the given local time.
    void TickAt(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second);
    void Pump();
    std::filesystem::path IniPath() const;
    void WriteIni(const std::string& text) const;
    std::string ReadIni() const;

    std::unique_ptr<winui::TApplication> app_;
    bool started_ = false;
};

// The slot of the test exe's import table through which the program calls `dll`!`name`, or nullptr.
void** ImportSlot(const char* dll, const char* name);
// Puts `target` into an import slot for the life of the object, so calls of the program go to it.
class ImportSwap {
public:
    ImportSwap(void** slot, void* target);
    ~ImportSwap();
    ImportSwap(const ImportSwap&) = delete;
    ImportSwap& operator=(const ImportSwap&) = delete;
    void* Original() const { return original_; }

private:
    void Put(void* target);
    void** slot_;
    void* original_ = nullptr;
};

// A window's client area drawn into a bitmap through WM_PRINTCLIENT.
struct ClientShot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00BBGGRR, row-major from the top
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
ClientShot ShootClient(HWND hwnd);
// The same area as the screen shows it, read back from the window's DC.
ClientShot ShootScreen(HWND hwnd);

// The colour of glyph `index` at (x, y) of its 16 x 16 cell: ink or ground.
std::uint32_t GlyphColour(int index, int x, int y);
// The glyph a bitmap shows, pixel for pixel, or -1 for a picture that is no glyph.
int GlyphOf(const winui::TBitmap& bitmap);

// What the pop-up menu was asked to show, recorded in place of its modal loop.
struct PopupItem {
    std::wstring text;
    UINT type;   // MFT_ bits
    UINT state;  // MFS_ bits
};
struct PopupCall {
    int x, y;
    UINT flags;
    HWND owner;
    HWND foreground;       // the foreground window while the menu was open
    bool nullWasWaiting;   // a WM_NULL for the owner was already posted when the menu opened
    std::vector<PopupItem> items;
};
struct PopupRecord {
    std::vector<PopupCall> calls;
    UINT answer = 0;  // the command id the "user" chooses, 0 for none
};
PopupRecord& Popups();
// Clears Popups() and puts the recorder in place of the menu's modal loop.
void RecordPopups();
// Removes the messages posted to `hwnd`; true if a WM_NULL was among them.
bool TakePostedNull(HWND hwnd);

// The desktop the tests' windows live on, as the fixture sets it up before the first window.
// Under Wine (`wine` true): a virtual desktop of this process's own, which the calling thread joins.
// Under an X server without a window manager every top-level window shown or destroyed on the root
// desktop costs Wine a two-second wait, and foreground, focus and input stay clear of whatever else
// runs on the display or in the Wine prefix. Wine makes a named desktop virtual when its size is
// registered under HKCU\Software\Wine\Explorer\Desktops; the value goes again with the object.
// On Windows nothing: the tests use the user's desktop and the registry stays as it was.
class TestDesktop {
public:
    static constexpr wchar_t kSizesKey[] = L"Software\\Wine\\Explorer\\Desktops";
    TestDesktop(std::wstring name, bool wine);
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

private:
    std::wstring name_;
    bool registered_ = false;
    HDESK desktop_ = nullptr;  // the desktop made, or nullptr
    HDESK left_ = nullptr;     // the thread's desktop before it joined that one; nullptr: not joined
};

// Why real input cannot reach the tests' windows, or "" when it can. Under Wine the tests' own
// virtual desktop takes the X server's input. On Windows the pointer, keys and the foreground
// reach only the input desktop of an interactive window station: not in a service account or a
// runner without an interactive session, and not while the session is locked.
std::string InputRefusal();
// The same, and also why `window`, one of the test's, cannot be brought to the front (it is
// there after this when it can): Windows gives the foreground only to a process the user works
// with, so another program that has the user's input keeps it.
std::string ForegroundRefusal(HWND window);
// What to say when `call`, which real input goes through, was refused with `error`.
std::string RefusedInput(const char* call, DWORD error);

}  // namespace testing_clock

// The first lines of a test that needs real input: it is skipped, saying why, where the desktop
// cannot take it; it never passes without having run, and never fails for that reason.
#define SKIP_WITHOUT_INPUT()                                                                   \
    do {                                                                                       \
        if (const std::string why_ = ::testing_clock::InputRefusal(); !why_.empty()) {         \
            GTEST_SKIP() << why_;                                                              \
        }                                                                                      \
    } while (false)
#define SKIP_WITHOUT_FOREGROUND(window)                                                        \
    do {                                                                                       \
        if (const std::string why_ = ::testing_clock::ForegroundRefusal(window); !why_.empty()) { \
            GTEST_SKIP() << why_;                                                              \
        }                                                                                      \
    } while (false)
// A call that real input goes through, `ok` its success. Refused on Windows, where the session
// decides, the test is skipped; under Wine, where the tests' own desktop always takes input, that
// is a fault.
#define REQUIRE_INPUT_CALL(ok, call)                                                           \
    do {                                                                                       \
        if (!(ok)) {                                                                           \
            const std::string why_ = ::testing_clock::RefusedInput(call, GetLastError());      \
            if (::winui::wine::Running()) FAIL() << why_;                                      \
            GTEST_SKIP() << why_;                                                              \
        }                                                                                      \
    } while (false)
