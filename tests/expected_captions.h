// The clock's ten captions in German and English as the tests expect them, in assignment order.
#pragma once

namespace kelvo_tests {

struct ExpectedCaption {
    const wchar_t* component;
    const wchar_t* german;
    const wchar_t* english;
};

inline constexpr ExpectedCaption kExpectedCaptions[] = {
    {L"Beenden1", L"&Beenden", L"E&xit"},
    {L"Label1", L"Uhr wird gestartet...", L"Starting clock..."},
    {L"SpracheDeutsch1", L"Deutsch", L"German"},
    {L"SpracheEnglisch1", L"English", L"English"},
    {L"tbeephalfhour", L"Signal zur &halben Stunde", L"Beep each 30 &minutes"},
    {L"tbeephour", L"Signal zur &vollen Stunde", L"Beep each &hour"},
    {L"Titelleisteanzeigen", L"&Titelleiste anzeigen", L"Show &titlebar"},
    {L"tshowdate", L"&Datum anzeigen", L"Show &date"},
    {L"TVordergrund", L"Im &Vordergrund", L"Stay on &top"},
    {L"UeberKelvoClock1", L"&\u00DCber Kelvo Clock...", L"&About Kelvo Clock..."},
};

}  // namespace kelvo_tests
