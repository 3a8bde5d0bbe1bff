// The settings file: an INI file over the Windows profile functions. Reading never fails because of
// the content or absence of the file; a write the system refuses throws EIniFileError.
//
// Writes never go into the file itself while a new file can be made beside it: the first write
// copies the file to NAME.new, every write goes there, and the release puts the copy in the
// file's place in one step, once it reads back whole. A cut (power, crash, a pulled stick) or a
// full disk leaves the old file or the new one, never a mix or an empty file.
#pragma once
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_values.h"

namespace winui {

struct ProfileContent;

class EIniFileError : public std::exception {
public:
    const char* what() const noexcept override { return "Unable to write to the settings file"; }
};

class TIniFile {
public:
    explicit TIniFile(std::wstring fileName);
    ~TIniFile();  // flushes what was written and puts it in the file's place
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

    // The name of the new file a save writes before it takes the file's place.
    static std::wstring NewFileName(const std::wstring& fileName) { return fileName + L".new"; }

private:
    // Where the writes of this object go, chosen at the first one.
    enum class Target { Undecided, NewFile, InPlace, Nowhere };
    struct Write {
        std::wstring section, key, value;
    };
    void ChooseTarget();
    bool NewFileIsWhole() const;
    void PutNewFileInPlace();

    std::wstring fileName_;
    Target target_ = Target::Undecided;
    std::vector<Write> writes_;  // what reached the new file, to check it and to write in place
    std::unique_ptr<ProfileContent> before_;  // the file as the new file began
};

// The folder of the running executable, ending in a backslash.
std::wstring ExecutableDirectory();

}  // namespace winui
