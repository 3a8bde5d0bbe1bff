// Which glyph each of the sixteen face cells shows for a moment of local time.
#pragma once
#include <array>
#include <string_view>

namespace kelvo {

struct LocalTime {
    int year = 2000, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0; // hour 0..23
};

// The twelve digits a tick shows: hour, minute, second, day, month, year mod 100, two each.
struct FaceDigits {
    int hourTens = 0, hourUnits = 0, minuteTens = 0, minuteUnits = 0, secondTens = 0, secondUnits = 0;
    int dayTens = 0, dayUnits = 0, monthTens = 0, monthUnits = 0, yearTens = 0, yearUnits = 0;
};

// With twelveHour the hour runs 12, 01 .. 11 (midnight and noon are 12), as a 12-hour clock
// with leading zeros and no marker reads; otherwise 00 .. 23.
FaceDigits faceDigits(const LocalTime& t, bool twelveHour);

// One cell assignment: cell number 1..16 (Image1..Image16) and the glyph index for it.
struct CellGlyph {
    int cell;
    int glyph;
};

// All sixteen assignments of one tick, in the order the tick makes them: separators of the time
// row, the time digits, the date row (day first with full stops for exactly "german.lng",
// month first with slashes for anything else), then the year.
std::array<CellGlyph, 16> tickPlan(const FaceDigits& d, std::wstring_view languageFile);

// True when a Windows long time format ("HH:mm:ss", "h:mm:ss tt", "tt h:mm:ss", ...) uses a
// 12-hour hour ('h' outside quoted literals).
bool usesTwelveHourClock(std::wstring_view longTimeFormat);

// The chime tests of one tick, on the digits it shows.
bool hourChimeDue(const FaceDigits& d);      // mm:ss reads 00:00
bool halfHourChimeDue(const FaceDigits& d);  // mm:ss reads 30:00

}  // namespace kelvo
