// The tests' own desktop: under Wine one of the process's own, on Windows nothing of Wine's.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"

using namespace testing_clock;
using namespace winui;

namespace {

// What the set-up could change, read from the system: the desktops of this window station, the
// calling thread's desktop, and Wine's desktop sizes in the user's registry.
struct Surroundings {
    std::vector<std::wstring> desktops;
    std::wstring threadDesktop;
    bool wineKey = false;             // HKCU\Software\Wine exists
    std::vector<std::wstring> sizes;  // name=value under TestDesktop::kSizesKey
};

std::wstring Describe(const Surroundings& s) {
    std::wstring text = L"desktops:";
    for (const std::wstring& d : s.desktops) text += L" " + d;
    text += L"; thread on " + s.threadDesktop + (s.wineKey ? L"; HKCU\\Software\\Wine, sizes:" : L"; no HKCU\\Software\\Wine");
    for (const std::wstring& v : s.sizes) text += L" " + v;
    return text;
}

Surroundings Look() {
    Surroundings s;
    EnumDesktopsW(
        GetProcessWindowStation(),
        [](LPWSTR name, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(name);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s.desktops));
    std::sort(s.desktops.begin(), s.desktops.end());
    wchar_t name[256] = {};
    GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, name, sizeof(name) - sizeof(wchar_t),
                              nullptr);
    s.threadDesktop = name;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        s.wineKey = true;
        RegCloseKey(key);
    }
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TestDesktop::kSizesKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            wchar_t value[256] = {}, data[256] = {};
            DWORD valueLength = 255, dataBytes = sizeof(data) - sizeof(wchar_t);
            if (RegEnumValueW(key, i, value, &valueLength, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                              &dataBytes) != ERROR_SUCCESS) {
                break;
            }
            s.sizes.push_back(std::wstring(value) + L"=" + data);
        }
        RegCloseKey(key);
        std::sort(s.sizes.begin(), s.sizes.end());
    }
    return s;
}

// The fixture's set-up, with the Wine check answering `wine`, on a thread of its own (one without
// windows, as the set-up needs): the surroundings before, while it stands and after it is gone.
struct SetUpRun {
    Surroundings before, during, after;
};
SetUpRun RunSetUp(const std::wstring& name, bool wine) {
    SetUpRun run;
    std::thread([&] {
        run.before = Look();
        {
            const TestDesktop desktop(name, wine);
            run.during = Look();
        }
        run.after = Look();
    }).join();
    return run;
}

std::wstring ProbeName() { return L"kelvo_desktop_probe_" + std::to_wstring(GetCurrentProcessId()); }

bool Has(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(TestDesktopSetUp, WhereWineIsNotRunningMakesNoDesktopAndWritesNoRegistryValue) {
    const std::wstring name = ProbeName();
    const SetUpRun run = RunSetUp(name, false);
    EXPECT_EQ(Describe(run.during), Describe(run.before));
    EXPECT_EQ(Describe(run.after), Describe(run.before));
    EXPECT_FALSE(Has(run.during.desktops, name));
    EXPECT_EQ(OpenDesktopW(name.c_str(), 0, FALSE, DESKTOP_READOBJECTS), nullptr) << "no desktop of that name";
}

// The contrast: the same reading sees what the set-up makes under Wine, and that it goes again.
TEST(TestDesktopSetUp, UnderWineMakesADesktopOfItsOwnThatTheThreadJoinsWithItsSizeRegisteredUntilItGoes) {
    if (!wine::Running()) GTEST_SKIP() << "it would write Wine's registry key: run under Wine only";
    const std::wstring name = ProbeName();
    const SetUpRun run = RunSetUp(name, true);
    EXPECT_FALSE(Has(run.before.desktops, name));
    EXPECT_TRUE(Has(run.during.desktops, name)) << Describe(run.during);
    EXPECT_EQ(run.during.threadDesktop, name);
    EXPECT_FALSE(Has(run.before.sizes, name + L"=1024x768"));
    EXPECT_TRUE(Has(run.during.sizes, name + L"=1024x768")) << Describe(run.during);
    EXPECT_EQ(run.after.threadDesktop, run.before.threadDesktop);
    EXPECT_EQ(run.after.sizes, run.before.sizes);
}
