/*
 * Pairs the same ten component names, in the same order, with German or English text. Each
 * function returns a reference to a table built at compile time, so callers share one copy that
 * stays valid for the whole run. An ampersand in a text marks the next character as the access
 * key.
 */
#include "core/captions.h"

namespace kelvo {

const CaptionSet& germanCaptions() {
    // A missing row would still compile and leave an entry of empty views at the end.
    static constexpr CaptionSet set{{
        {L"Beenden1", L"&Beenden"},
        {L"Label1", L"Uhr wird gestartet..."},
        {L"SpracheDeutsch1", L"Deutsch"},
        {L"SpracheEnglisch1", L"English"},
        {L"tbeephalfhour", L"Signal zur &halben Stunde"},
        {L"tbeephour", L"Signal zur &vollen Stunde"},
        {L"Titelleisteanzeigen", L"&Titelleiste anzeigen"},
        {L"tshowdate", L"&Datum anzeigen"},
        {L"TVordergrund", L"Im &Vordergrund"},
        {L"UeberKelvoClock1", L"&\u00DCber Kelvo Clock..."},
    }};
    return set;
}

const CaptionSet& englishCaptions() {
    static constexpr CaptionSet set{{
        {L"Beenden1", L"E&xit"},
        {L"Label1", L"Starting clock..."},
        {L"SpracheDeutsch1", L"German"},
        {L"SpracheEnglisch1", L"English"},
        {L"tbeephalfhour", L"Beep each 30 &minutes"},
        {L"tbeephour", L"Beep each &hour"},
        {L"Titelleisteanzeigen", L"Show &titlebar"},
        {L"tshowdate", L"Show &date"},
        {L"TVordergrund", L"Stay on &top"},
        {L"UeberKelvoClock1", L"&About Kelvo Clock..."},
    }};
    return set;
}

}  // namespace kelvo
