/*
 * Checks the path from a local time to the sixteen glyphs of the clock face, and the chimes that
 * depend on the same digits. faceDigits splits the time into twelve digits, and tickPlan turns
 * these and a language identifier into an ordered list of cell and glyph pairs. The helpers turn
 * that list back into text, so a test can compare what a person would read off the face. Other
 * tests fix the exact order of the list, the choice of the 12-hour clock from a time format, and
 * the chimes over a whole day.
 */
#include "core/face.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kelvo {
namespace {

using Digits12 = std::array<int, 12>;

// Field order: hour, minute, second, day, month, year (tens then units each).
Digits12 asArray(const FaceDigits& d) {
    return {d.hourTens, d.hourUnits, d.minuteTens, d.minuteUnits, d.secondTens, d.secondUnits,
            d.dayTens,  d.dayUnits,  d.monthTens,  d.monthUnits,  d.yearTens,   d.yearUnits};
}

// The reverse of asArray, with the same index order. It lets a test feed tickPlan digits that no
// real time would give.
FaceDigits digitsOf(const Digits12& a) {
    FaceDigits d;
    d.hourTens = a[0];
    d.hourUnits = a[1];
    d.minuteTens = a[2];
    d.minuteUnits = a[3];
    d.secondTens = a[4];
    d.secondUnits = a[5];
    d.dayTens = a[6];
    d.dayUnits = a[7];
    d.monthTens = a[8];
    d.monthUnits = a[9];
    d.yearTens = a[10];
    d.yearUnits = a[11];
    return d;
}

// Date first, from year to day, then the time. All six are plain ints, so arguments in the wrong
// order would still compile.
LocalTime at(int year, int month, int day, int hour, int minute, int second) {
    LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

// Glyphs 0 to 9 are the digits themselves, followed by the three separators. Any other number
// becomes '?', which no expected reading contains, so it fails the comparison.
char glyphChar(int glyph) {
    if (glyph >= 0 && glyph <= 9) return static_cast<char>('0' + glyph);
    if (glyph == 10) return ':';
    if (glyph == 11) return '.';
    if (glyph == 12) return '/';
    return '?';
}

// What the face reads once the whole plan is applied: the time row, a space, the date row.
std::string faceReading(const std::array<CellGlyph, 16>& plan) {
    std::map<int, int> glyphOfCell;
    // A later pair for a cell replaces an earlier one, as when the plan is applied in order. How
    // often a cell occurs is checked by EveryCellAssignedExactlyOnce.
    for (const CellGlyph& cg : plan) glyphOfCell[cg.cell] = cg.glyph;
    // Cell numbers in reading order: the colons are cells 7 and 8, the date separators 15 and 16,
    // so they stand between lower numbers. The 0 is no cell but marks the space between the two
    // rows.
    const int order[] = {1, 2, 7, 3, 4, 8, 5, 6, 0, 9, 10, 15, 11, 12, 16, 13, 14};
    std::string s;
    for (int cell : order) {
        if (cell == 0) {
            s += ' ';
            continue;
        }
        auto it = glyphOfCell.find(cell);
        // A cell missing from the plan reads '#', which keeps the text at full length and shows
        // the gap in its place.
        s += it == glyphOfCell.end() ? '#' : glyphChar(it->second);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------

TEST(FaceDigits, SplitsEveryFieldIntoTensAndUnits) {
    struct Case {
        LocalTime t;
        bool twelveHour;
        Digits12 expected;
    };
    // The year keeps its last two digits, so 2109 gives 0 and 9, and values below ten get a
    // leading zero.
    const std::vector<Case> cases = {
        {at(2015, 12, 26, 9, 5, 7), false, {0, 9, 0, 5, 0, 7, 2, 6, 1, 2, 1, 5}},
        {at(2000, 1, 1, 0, 0, 0), false, {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}},
        {at(1999, 12, 31, 23, 59, 59), false, {2, 3, 5, 9, 5, 9, 3, 1, 1, 2, 9, 9}},
        {at(2038, 7, 4, 18, 42, 36), false, {1, 8, 4, 2, 3, 6, 0, 4, 0, 7, 3, 8}},
        {at(2109, 10, 19, 10, 10, 10), false, {1, 0, 1, 0, 1, 0, 1, 9, 1, 0, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t.day << '.' << c.t.month << '.' << c.t.year << ' '
                                        << c.t.hour << ':' << c.t.minute << ':' << c.t.second);
        EXPECT_EQ(asArray(faceDigits(c.t, c.twelveHour)), c.expected);
    }
}

TEST(FaceDigits, HourDigitsOnBothClocks) {
    // Expected two-digit hour for every hour of the day.
    const int twentyFour[24] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    // There is no hour zero on this clock: hours 0 and 12 both read 12, and 13 starts again at 1.
    const int twelve[24] = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                            12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int hour = 0; hour < 24; ++hour) {
        SCOPED_TRACE(testing::Message() << "hour " << hour);
        const LocalTime t = at(2015, 6, 15, hour, 30, 0);

        const FaceDigits h24 = faceDigits(t, false);
        EXPECT_EQ(h24.hourTens * 10 + h24.hourUnits, twentyFour[hour]);
        // The sum above would also accept tens 0 with units 12, so each digit is checked for its
        // own range.
        EXPECT_TRUE(h24.hourTens >= 0 && h24.hourTens <= 9 && h24.hourUnits >= 0 && h24.hourUnits <= 9);

        const FaceDigits h12 = faceDigits(t, true);
        EXPECT_EQ(h12.hourTens * 10 + h12.hourUnits, twelve[hour]);
        EXPECT_TRUE(h12.hourTens >= 0 && h12.hourTens <= 9 && h12.hourUnits >= 0 && h12.hourUnits <= 9);

        // The clock choice changes only the hour.
        Digits12 a = asArray(h24), b = asArray(h12);
        // Blanks the hour digits on both sides, leaving the other ten to be compared.
        a[0] = a[1] = b[0] = b[1] = 0;
        EXPECT_EQ(a, b);
    }
}

TEST(FaceDigits, TwelveHourClockReadings) {
    struct Case {
        LocalTime t;
        std::string timeRow;
    };
    // The face has no am or pm mark, so 23:59:59 and 11:59:59 give the same reading.
    const std::vector<Case> cases = {
        {at(2015, 1, 1, 13, 5, 0), "01:05:00"},
        {at(2015, 1, 1, 0, 30, 0), "12:30:00"},
        {at(2015, 1, 1, 12, 0, 0), "12:00:00"},
        {at(2015, 1, 1, 23, 59, 59), "11:59:59"},
        {at(2015, 1, 1, 11, 59, 59), "11:59:59"},
        {at(2015, 1, 1, 1, 0, 0), "01:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeRow);
        const std::string reading = faceReading(tickPlan(faceDigits(c.t, true), L"english.lng"));
        // The first eight characters are the time row; the space and the date follow.
        EXPECT_EQ(reading.substr(0, 8), c.timeRow);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(TickPlan, AssignmentOrderAndGlyphs) {
    // Both colons are assigned before the six time digits. This half of the plan is expected to be
    // the same for each language in the table.
    const std::vector<CellGlyph> timePart = {{7, 10}, {8, 10}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                             {5, 5},  {6, 6}};
    // The first ten digits all differ, so a digit in the wrong cell is noticed. They need not form
    // a real date: the day is 78 and the month 90.
    const Digits12 digits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 4, 2};
    struct Case {
        std::wstring language;
        std::vector<CellGlyph> datePart;
    };
    // Day 78 goes to cells 9 and 10 and month 90 to 11 and 12, with dots (glyph 11) between. The
    // separators are assigned after these four digits but before the year.
    const std::vector<CellGlyph> germanDate = {{9, 7},   {10, 8},  {11, 9}, {12, 0},
                                               {15, 11}, {16, 11}, {13, 4}, {14, 2}};
    // Month and day change places and the separators become slashes (glyph 12); the cell order and
    // the year stay as they are.
    const std::vector<CellGlyph> otherDate = {{9, 9},   {10, 0},  {11, 7}, {12, 8},
                                              {15, 12}, {16, 12}, {13, 4}, {14, 2}};
    // Day first needs the identifier exactly as german.lng. Another letter case, a blank before or
    // after it, or a missing ending gives month first, just like an unknown language.
    const std::vector<Case> cases = {
        {L"german.lng", germanDate}, {L"english.lng", otherDate}, {L"German.lng", otherDate},
        {L"GERMAN.LNG", otherDate},  {L"", otherDate},            {L"german.lng ", otherDate},
        {L" german.lng", otherDate}, {L"german", otherDate},      {L"french.lng", otherDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language \"" << c.language << "\"");
        const auto plan = tickPlan(digitsOf(digits), c.language);
        std::vector<CellGlyph> expected = timePart;
        expected.insert(expected.end(), c.datePart.begin(), c.datePart.end());
        // Eight time pairs and eight date pairs make sixteen, the length of the plan, so the index
        // stays inside expected.
        for (std::size_t i = 0; i < plan.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "assignment " << i);
            EXPECT_EQ(plan[i].cell, expected[i].cell);
            EXPECT_EQ(plan[i].glyph, expected[i].glyph);
        }
    }
}

TEST(TickPlan, EveryCellAssignedExactlyOnce) {
    const Digits12 digitSets[] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                  {2, 3, 5, 9, 5, 9, 3, 1, 1, 2, 9, 9},
                                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}};
    for (const wchar_t* language : {L"german.lng", L"english.lng", L""}) {
        for (const Digits12& digits : digitSets) {
            SCOPED_TRACE(testing::Message() << "language \"" << language << "\"");
            const auto plan = tickPlan(digitsOf(digits), language);
            // One element more than there are cells, so that a cell number is its own index;
            // element 0 stays unused.
            std::array<int, 17> seen{};
            for (const CellGlyph& cg : plan) {
                // These two bounds are asserted because the number is used as an index right
                // after; a cell 17 would write past the array.
                ASSERT_GE(cg.cell, 1);
                ASSERT_LE(cg.cell, 16);
                ++seen[static_cast<std::size_t>(cg.cell)];
                EXPECT_GE(cg.glyph, 0);
                EXPECT_LE(cg.glyph, 12);
            }
            // Counting the pairs is not enough: sixteen pairs could still name one cell twice and
            // leave another out.
            for (int cell = 1; cell <= 16; ++cell)
                EXPECT_EQ(seen[static_cast<std::size_t>(cell)], 1) << "cell " << cell;
        }
    }
}

TEST(TickPlan, FaceReadsTimeAndDateInTheLanguagesOrder) {
    struct Case {
        LocalTime t;
        bool twelveHour;
        std::wstring language;
        std::string reading;
    };
    // The last case shows the exact comparison of the identifier at work: with German.lng, 7 March
    // 2021 reads 03/07/21, month first. The 12-hour cases show that the clock choice leaves the
    // date row alone.
    const std::vector<Case> cases = {
        {at(2015, 12, 26, 9, 5, 7), false, L"german.lng", "09:05:07 26.12.15"},
        {at(2015, 12, 26, 9, 5, 7), false, L"english.lng", "09:05:07 12/26/15"},
        {at(1999, 12, 31, 23, 59, 59), false, L"german.lng", "23:59:59 31.12.99"},
        {at(2000, 1, 1, 0, 0, 0), false, L"german.lng", "00:00:00 01.01.00"},
        {at(1999, 12, 31, 23, 59, 59), true, L"english.lng", "11:59:59 12/31/99"},
        {at(2000, 1, 1, 0, 0, 0), true, L"english.lng", "12:00:00 01/01/00"},
        {at(2021, 3, 7, 14, 8, 9), false, L"German.lng", "14:08:09 03/07/21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        EXPECT_EQ(faceReading(tickPlan(faceDigits(c.t, c.twelveHour), c.language)), c.reading);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(UsesTwelveHourClock, LowerCaseHourOutsideQuotes) {
    struct Case {
        std::wstring format;
        bool expected;
    };
    // A lower-case h selects the 12-hour clock unless it stands in single quotes, where it is
    // literal text, as in HH' h 'mm. In 'time 'h:mm the h comes after the closing quote and
    // counts. Where tt stands makes no difference.
    const std::vector<Case> cases = {
        {L"h:mm:ss tt", true},
        {L"hh:mm:ss tt", true},
        {L"tt h:mm:ss", true},
        {L"tt hh:mm:ss", true},
        {L"HH:mm:ss", false},
        {L"H:mm:ss", false},
        {L"HH' h 'mm", false},
        {L"'h'HH:mm", false},
        {L"HH'h'mm' uhr'", false},
        {L"'time 'h:mm", true},
        {L"HH:mm:ss 'Uhr'", false},
        {L"", false},
        {L"mm:ss", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format \"" << c.format << "\"");
        EXPECT_EQ(usesTwelveHourClock(c.format), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(Chimes, DueOnlyAtFullAndHalfHour) {
    struct Case {
        int hourTens, hourUnits, minuteTens, minuteUnits, secondTens, secondUnits;
        bool hour, halfHour;
    };
    // Besides true chime times the table holds near misses: 00:29:59 and 00:30:01 are one second
    // off, while 00:03:00 and 00:00:30 have the 3 in the wrong place.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 0, 0, true, false},  {1, 2, 0, 0, 0, 0, true, false},
        {2, 3, 0, 0, 0, 0, true, false},  {0, 9, 3, 0, 0, 0, false, true},
        {1, 1, 3, 0, 0, 0, false, true},  {0, 0, 3, 0, 0, 1, false, false},
        {0, 0, 2, 9, 5, 9, false, false}, {0, 0, 0, 0, 0, 1, false, false},
        {0, 0, 0, 3, 0, 0, false, false}, {0, 0, 0, 0, 1, 0, false, false},
        {0, 0, 1, 0, 0, 0, false, false}, {0, 0, 3, 1, 0, 0, false, false},
        {0, 0, 0, 1, 0, 0, false, false}, {0, 0, 5, 9, 5, 9, false, false},
        {0, 0, 3, 0, 1, 0, false, false}, {0, 0, 0, 0, 3, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hourTens << c.hourUnits << ':' << c.minuteTens
                                        << c.minuteUnits << ':' << c.secondTens << c.secondUnits);
        FaceDigits d;
        d.hourTens = c.hourTens;
        d.hourUnits = c.hourUnits;
        d.minuteTens = c.minuteTens;
        d.minuteUnits = c.minuteUnits;
        d.secondTens = c.secondTens;
        d.secondUnits = c.secondUnits;
        // The date digits are nonzero on purpose of the check: a chime rule that also wanted zeros
        // here would miss the full hours above.
        d.dayTens = 3;
        d.dayUnits = 1;
        d.monthTens = 1;
        d.monthUnits = 2;
        EXPECT_EQ(hourChimeDue(d), c.hour);
        EXPECT_EQ(halfHourChimeDue(d), c.halfHour);
    }
}

TEST(Chimes, OncePerHourAndHalfHourOverAWholeDay) {
    int hourChimes = 0, halfHourChimes = 0;
    // Visits each of the 86400 seconds. For example, 34200 becomes 09:30:00, and 34200 % 3600 is
    // 1800, so the half-hour chime is due and the hour chime is not.
    for (int s = 0; s < 24 * 3600; ++s) {
        const FaceDigits d = faceDigits(at(2015, 12, 26, s / 3600, s / 60 % 60, s % 60), false);
        const bool hour = hourChimeDue(d), half = halfHourChimeDue(d);
        // Assertions end the test at the first wrong second, where expectations could report
        // thousands.
        ASSERT_FALSE(hour && half) << "second " << s;
        ASSERT_EQ(hour, s % 3600 == 0) << "second " << s;
        ASSERT_EQ(half, s % 3600 == 1800) << "second " << s;
        hourChimes += hour ? 1 : 0;
        halfHourChimes += half ? 1 : 0;
    }
    EXPECT_EQ(hourChimes, 24);
    EXPECT_EQ(halfHourChimes, 24);
}

}  // namespace
}  // namespace kelvo
