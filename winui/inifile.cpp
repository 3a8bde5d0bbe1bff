// The settings file: an INI file over the Windows profile functions, saved through a new file.
#include "winui/inifile.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "winui/handles.h"

namespace winui {

namespace {
// What a read returns for a key that is not there; no value text can hold it.
constexpr wchar_t kMissing[] = L"\x01";

// Nulls flush the system's cached copy of the file to disk.
void FlushProfile(const std::wstring& file) { WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str()); }

bool SameName(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring_view KeyOf(std::wstring_view line) { return line.substr(0, line.find(L'=')); }

// The section names of a file (section null) or the lines of one section, as the profile functions
// return them (NUL-ended strings), read into a buffer grown until it holds them all.
std::vector<std::wstring> ProfileList(const wchar_t* section, const std::wstring& file) {
    for (DWORD size = 4096;; size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD n = section ? GetPrivateProfileSectionW(section, buffer.data(), size, file.c_str())
                                : GetPrivateProfileSectionNamesW(buffer.data(), size, file.c_str());
        if (n + 2 < size || size >= (1u << 30)) {
            std::vector<std::wstring> items;
            for (const wchar_t* p = buffer.data(); p < buffer.data() + n && *p; p += items.back().size() + 1) {
                items.emplace_back(p);
            }
            return items;
        }
    }
}

}  // namespace

// A file's sections as the profile functions parse it: each name with its lines ("key=value").
struct ProfileContent {
    std::vector<std::wstring> names;
    std::vector<std::vector<std::wstring>> lines;  // of the first section of each name

    static ProfileContent Of(const std::wstring& file) {
        ProfileContent c;
        c.names = ProfileList(nullptr, file);
        for (const std::wstring& name : c.names) c.lines.push_back(ProfileList(name.c_str(), file));
        return c;
    }
};

namespace {

// Whether the items of `part` stand in `whole` in the same order (with others between them): the
// profile functions change a value where it is and add a key at its section's end.
bool InOrderWithin(const std::vector<std::wstring>& whole, const std::vector<std::wstring>& part) {
    auto at = whole.begin();
    for (const std::wstring& item : part) {
        at = std::find(at, whole.end(), item);
        if (at == whole.end()) return false;
        ++at;
    }
    return true;
}

enum class Copy { Made, NoNewFile, Failed };

// The file's bytes into a new file beside it (none where the file does not exist yet).
Copy CopyToNewFile(const std::wstring& from, const std::wstring& to) {
    UniqueFile source = FileHandle(CreateFileW(from.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A file held without sharing is written in place, where it refuses the save as it always did.
    if (!source && GetLastError() != ERROR_FILE_NOT_FOUND) return Copy::NoNewFile;
    UniqueFile target = FileHandle(
        CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target) return Copy::NoNewFile;
    std::vector<char> chunk(64 * 1024);
    for (DWORD got = 0; source;) {
        if (!ReadFile(source.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return Copy::Failed;
        if (got == 0) break;
        DWORD put = 0;
        if (!WriteFile(target.get(), chunk.data(), got, &put, nullptr) || put != got) return Copy::Failed;
    }
    return Copy::Made;
}

// On the disk before it takes the file's place, and dated two seconds (one FAT tick) earlier than
// it was written: the profile functions cache a file by its name and time stamp, and the read-back
// must see the disk, not that cache.
bool ToDiskAndRedated(const std::wstring& file) {
    UniqueFile h = FileHandle(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME written{};
    if (!h || !GetFileTime(h.get(), nullptr, nullptr, &written)) return false;
    ULARGE_INTEGER t{{written.dwLowDateTime, written.dwHighDateTime}};
    t.QuadPart -= 2 * 10'000'000ull;
    const FILETIME earlier{t.LowPart, t.HighPart};
    return SetFileTime(h.get(), nullptr, nullptr, &earlier) && FlushFileBuffers(h.get());
}

}  // namespace

TIniFile::TIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() {
    if (target_ == Target::NewFile) {
        PutNewFileInPlace();
    } else {
        FlushProfile(fileName_);
    }
}

std::wstring TIniFile::ReadString(const wchar_t* section, const wchar_t* key, const std::wstring& fallback) const {
    std::vector<wchar_t> buffer(kelvo::kIniMaxString + 1);
    GetPrivateProfileStringW(section, key, kMissing, buffer.data(), static_cast<DWORD>(buffer.size()),
                             fileName_.c_str());
    std::wstring value(buffer.data());
    return value == kMissing ? fallback : value;
}

void TIniFile::WriteString(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    if (target_ == Target::Undecided) ChooseTarget();
    if (target_ == Target::Nowhere) throw EIniFileError();
    const std::wstring file = target_ == Target::NewFile ? NewFileName(fileName_) : fileName_;
    if (!WritePrivateProfileStringW(section, key, value.c_str(), file.c_str())) throw EIniFileError();
    if (target_ == Target::NewFile) writes_.push_back({section, key, value});
}

void TIniFile::ChooseTarget() {
    target_ = Target::InPlace;
    const DWORD attributes = GetFileAttributesW(fileName_.c_str());
    // A read-only file (or a folder of its name) refuses the save, as it always did.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        return;
    }
    const std::wstring next = NewFileName(fileName_);
    // A new file that a cut left behind is never read; this save replaces it.
    SetFileAttributesW(next.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(next.c_str());
    switch (CopyToNewFile(fileName_, next)) {
        case Copy::Made:
            before_ = std::make_unique<ProfileContent>(ProfileContent::Of(fileName_));
            target_ = Target::NewFile;
            return;
        case Copy::NoNewFile:
            // A folder that takes no new entries: the file itself may still be written.
            return;
        case Copy::Failed:
            // A full disk: writing in place would cut the file; the save is lost instead.
            DeleteFileW(next.c_str());
            target_ = Target::Nowhere;
            return;
    }
}

// Whether the new file holds every section and line of the old one, each write in its place: a
// full disk cuts a file short, and the profile functions do not say so.
bool TIniFile::NewFileIsWhole() const {
    const ProfileContent after = ProfileContent::Of(NewFileName(fileName_));
    if (!InOrderWithin(after.names, before_->names)) return false;
    const auto linesOf = [](const ProfileContent& c, const std::wstring& section) -> const std::vector<std::wstring>* {
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (SameName(c.names[i], section)) return &c.lines[i];
        }
        return nullptr;
    };
    const auto written = [&](const std::wstring& section, std::wstring_view key) {
        for (const Write& w : writes_) {
            if (SameName(w.section, section) && SameName(w.key, key)) return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < before_->names.size(); ++i) {
        const std::vector<std::wstring>* now = linesOf(after, before_->names[i]);
        if (!now) return false;
        std::vector<std::wstring> kept;
        for (const std::wstring& line : before_->lines[i]) {
            if (!written(before_->names[i], KeyOf(line))) kept.push_back(line);
        }
        if (!InOrderWithin(*now, kept)) return false;
    }
    for (const Write& w : writes_) {
        const std::vector<std::wstring>* now = linesOf(after, w.section);
        if (!now) return false;
        bool found = false;
        for (const std::wstring& line : *now) {
            if (SameName(KeyOf(line), w.key)) {
                if (line.size() <= w.key.size() || std::wstring_view(line).substr(KeyOf(line).size() + 1) != w.value) {
                    return false;
                }
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

void TIniFile::PutNewFileInPlace() {
    const std::wstring next = NewFileName(fileName_);
    FlushProfile(next);
    const bool whole = ToDiskAndRedated(next) && NewFileIsWhole();
    if (whole && MoveFileExW(next.c_str(), fileName_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return;
    }
    DeleteFileW(next.c_str());
    if (!whole) return;  // the old file stays as it was
    // Written whole, but the file cannot be replaced (another program holds it open without
    // delete sharing) while it may still be written: in place, as the system's own saves do.
    for (const Write& w : writes_) {
        if (!WritePrivateProfileStringW(w.section.c_str(), w.key.c_str(), w.value.c_str(), fileName_.c_str())) break;
    }
    FlushProfile(fileName_);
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
