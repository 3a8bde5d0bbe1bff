// The few system calls whose effects lie outside the process (the shell, the sound device),
// behind pointers so that in-process tests can record them instead.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <mmsystem.h>

#include <string>

#include "core/face.h"
#include "winui/inifile.h"

namespace winui {

struct SystemCalls {
    BOOL(WINAPI* NotifyIcon)(DWORD, PNOTIFYICONDATAW) = ::Shell_NotifyIconW;
    HINSTANCE(WINAPI* ShellExecute)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) = ::ShellExecuteW;
    BOOL(WINAPI* PlayWave)(LPCWSTR, UINT) = ::sndPlaySoundW;
    BOOL(WINAPI* GetCursorPos)(LPPOINT) = ::GetCursorPos;
    // The pop-up menu's modal loop; returns the chosen command id (TPM_RETURNCMD), 0 for none.
    BOOL(WINAPI* TrackPopup)(HMENU, UINT, int, int, HWND, LPTPMPARAMS) = ::TrackPopupMenuEx;
    void(WINAPI* Now)(SYSTEMTIME*) = ::GetLocalTime;  // tests set the clock
    int(WINAPI* LocaleInfo)(LPCWSTR, LCTYPE, LPWSTR, int) = ::GetLocaleInfoEx;  // tests change the locale
    std::wstring (*ProgramFolder)() = &ExecutableDirectory;  // tests use a folder of their own
};
SystemCalls& System();

// The user's time display choice, read from the locale and again on every settings change.
struct TFormatSettings {
    bool TwelveHourClock = false;
    void LoadFromUserLocale();
    // The same choice from a named locale ("de-DE"); the user's when name is LOCALE_NAME_USER_DEFAULT.
    void LoadFromLocale(const wchar_t* name);
};
extern TFormatSettings FormatSettings;

// The local time, read once.
kelvo::LocalTime Now();
// Milliseconds into the current wall-clock second.
int MillisecondOfSecond();

}  // namespace winui
