// The settings file: an INI file over the Windows profile functions. Reading never fails because of
// the content or absence of the file; a write the system refuses throws EIniFileError.
#pragma once
#include <exception>
#include <string>

#include "core/ini_values.h"

namespace winui {

class EIniFileError : public std::exception {
public:
    const char* what() const noexcept override { return "Unable to write to the settings file"; }
};

class TIniFile {
public:
    explicit TIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}
    ~TIniFile();  // flushes what was written
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::wstring ReadString(const wchar_t* section, const wchar_t* key, const std::wstring& fallback) const;
    int ReadInteger(const wchar_t* section, const wchar_t* key, int fallback) const {
        return kelvo::parseIniInteger(ReadString(section, key, L""), fallback);
    }
    bool ReadBool(const wchar_t* section, const wchar_t* key, bool fallback) const {
        return kelvo::parseIniBool(ReadString(section, key, L""), fallback);
    }
    void WriteString(const wchar_t* section, const wchar_t* key, const std::wstring& value);
    void WriteInteger(const wchar_t* section, const wchar_t* key, int value) {
        WriteString(section, key, kelvo::iniIntegerText(value));
    }
    void WriteBool(const wchar_t* section, const wchar_t* key, bool value) {
        WriteString(section, key, std::wstring(kelvo::iniBoolText(value)));
    }

private:
    std::wstring fileName_;
};

// The folder of the running executable, ending in a backslash.
std::wstring ExecutableDirectory();

}  // namespace winui
