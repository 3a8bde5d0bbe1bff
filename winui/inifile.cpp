// The settings file: an INI file over the Windows profile functions.
#include "winui/inifile.h"

#include <windows.h>

#include <vector>

namespace winui {

namespace {
// What a read returns for a key that is not there; no value text can hold it.
constexpr wchar_t kMissing[] = L"\x01";
}  // namespace

TIniFile::~TIniFile() {
    // Nulls flush the system's cached copy of the file to disk.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, fileName_.c_str());
}

std::wstring TIniFile::ReadString(const wchar_t* section, const wchar_t* key, const std::wstring& fallback) const {
    std::vector<wchar_t> buffer(kelvo::kIniMaxString + 1);
    GetPrivateProfileStringW(section, key, kMissing, buffer.data(), static_cast<DWORD>(buffer.size()),
                             fileName_.c_str());
    std::wstring value(buffer.data());
    return value == kMissing ? fallback : value;
}

void TIniFile::WriteString(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    if (!WritePrivateProfileStringW(section, key, value.c_str(), fileName_.c_str())) {
        throw EIniFileError();
    }
}

std::wstring ExecutableDirectory() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return L"";
        if (n < path.size()) {
            std::wstring full(path.data(), n);
            return full.substr(0, full.find_last_of(L"\\/") + 1);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace winui
