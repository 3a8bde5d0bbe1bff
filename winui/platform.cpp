// The system calls behind pointers, the locale's time format, and the clock's reading.
#include "winui/platform.h"

namespace winui {

SystemCalls& System() {
    static SystemCalls calls;
    return calls;
}

TFormatSettings FormatSettings;

void TFormatSettings::LoadFromUserLocale() { LoadFromLocale(LOCALE_NAME_USER_DEFAULT); }

void TFormatSettings::LoadFromLocale(const wchar_t* name) {
    wchar_t format[80] = {};
    if (System().LocaleInfo(name, LOCALE_STIMEFORMAT, format, 80) > 0) {
        TwelveHourClock = kelvo::usesTwelveHourClock(format);
    }
}

kelvo::LocalTime Now() {
    SYSTEMTIME st{};
    System().Now(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

int MillisecondOfSecond() {
    SYSTEMTIME st{};
    System().Now(&st);
    return st.wMilliseconds;
}

}  // namespace winui
