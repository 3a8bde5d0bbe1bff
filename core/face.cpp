/*
 * Breaks a local time into decimal digits and turns these into cell assignments for the clock
 * face. faceDigits comes first: tickPlan and both chime tests work on its result. A digit's value
 * is also its glyph index, so tickPlan passes digits through unchanged and looks up nothing.
 */
#include "core/face.h"

#include "core/captions.h"
#include "core/glyphs.h"

namespace kelvo {

FaceDigits faceDigits(const LocalTime& t, bool twelveHour) {
    int hour = t.hour;
    if (twelveHour) {
        hour %= 12;
        // Midnight (0) and noon (12) both leave remainder 0 and read 12, while 13 becomes 1, shown
        // as 01.
        if (hour == 0) hour = 12;
    }
    const int year = t.year % 100;
    FaceDigits d;
    d.hourTens = hour / 10;
    d.hourUnits = hour % 10;
    d.minuteTens = t.minute / 10;
    d.minuteUnits = t.minute % 10;
    d.secondTens = t.second / 10;
    d.secondUnits = t.second % 10;
    d.dayTens = t.day / 10;
    d.dayUnits = t.day % 10;
    d.monthTens = t.month / 10;
    d.monthUnits = t.month % 10;
    d.yearTens = year / 10;
    d.yearUnits = year % 10;
    return d;
}

std::array<CellGlyph, 16> tickPlan(const FaceDigits& d, std::wstring_view languageFile) {
    const bool german = languageFile == kGermanId;
    const int firstTens = german ? d.dayTens : d.monthTens;
    const int firstUnits = german ? d.dayUnits : d.monthUnits;
    const int secondTens = german ? d.monthTens : d.dayTens;
    const int secondUnits = german ? d.monthUnits : d.dayUnits;
    const int separator = german ? kGlyphFullStop : kGlyphSlash;
    return {{
        {7, kGlyphColon}, {8, kGlyphColon},
        {1, d.hourTens}, {2, d.hourUnits}, {3, d.minuteTens}, {4, d.minuteUnits},
        {5, d.secondTens}, {6, d.secondUnits},
        {9, firstTens}, {10, firstUnits}, {11, secondTens}, {12, secondUnits},
        {15, separator}, {16, separator},
        {13, d.yearTens}, {14, d.yearUnits},
    }};
}

bool usesTwelveHourClock(std::wstring_view longTimeFormat) {
    bool quoted = false;
    for (wchar_t c : longTimeFormat) {
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == L'\'') quoted = !quoted;
        else if (!quoted && c == L'h') return true;
    }
    return false;
}

bool hourChimeDue(const FaceDigits& d) {
    // No digit is negative, so the sum is zero only when all four are zero.
    return d.minuteTens + d.minuteUnits + d.secondTens + d.secondUnits == 0;
}

bool halfHourChimeDue(const FaceDigits& d) {
    return d.minuteTens == 3 && d.minuteUnits == 0 && d.secondTens + d.secondUnits == 0;
}

}  // namespace kelvo
