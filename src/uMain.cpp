#include "src/uMain.h"

#include <mmsystem.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "core/captions.h"
#include "core/display_mode.h"
#include "core/face.h"
#include "core/geometry.h"
#include "core/glyphs.h"
#include "src/uAbout.h"
#include "version.h"
#include "winui/application.h"
#include "winui/inifile.h"
#include "winui/platform.h"
#include "winui/wine.h"

using namespace winui;

TForm1* Form1 = nullptr;
const std::wstring VersionText = L"Version " KELVO_VERSION;
std::wstring LanguageFile = L"german.lng";
bool ShowTitle = false, ShowDate = false;
int FormWidth = 0, FormHeight = 0;

#if !defined(_WIN64)
// The registration record the 32-bit shell expects, balloon icon handle included.
static_assert(sizeof(NOTIFYICONDATAW) == 956, "NOTIFYICONDATAW must be the full 32-bit record");
#endif

namespace {

// The system's move loop, as if the title bar had been grabbed.
constexpr WPARAM kDragMove = SC_MOVE + HTCAPTION;
constexpr const wchar_t* kSection = L"settings";
// The keys of the check marks of menu items 0 to 4, in that order.
constexpr const wchar_t* kOptionKeys[] = {L"stayontop", L"beephour", L"beephalfhour", L"showdate", L"showtitle"};

std::vector<TImageList::Image> GlyphImages() {
    std::vector<TImageList::Image> images;
    for (int i = 0; i < kelvo::kGlyphCount; ++i) {
        const kelvo::GlyphPixels& pixels = kelvo::glyphPixels(i);
        TImageList::Image image(pixels.size());
        for (std::size_t p = 0; p < pixels.size(); ++p) image[p] = pixels[p] ? kelvo::kGlyphInk : kelvo::kGlyphGround;
        images.push_back(std::move(image));
    }
    return images;
}

using D = ComponentDescription<TForm1>;

D GlyphCell(const wchar_t* name, TImage* TForm1::*field, int x, int y) {
    return {.props = {.kind = ComponentKind::Image, .name = name, .parent = L"Panel1", .left = x, .top = y,
                      .width = 16, .height = 16, .autoSize = true},
            .field = field,
            .onMouseDown = &TForm1::FormMouseDown};
}

D Item(const wchar_t* name, TMenuItem* TForm1::*field, const wchar_t* caption, bool autoCheck, bool checked,
       int group, bool radio, void (TForm1::*onClick)(TObject*)) {
    return {.props = {.kind = ComponentKind::MenuItem, .name = name, .parent = L"PopupMenu1", .caption = caption,
                      .autoCheck = autoCheck, .checked = checked, .radioItem = radio, .groupIndex = group},
            .field = field,
            .onClick = onClick};
}

void AssignCaptions(TForm1& form, const kelvo::CaptionSet& set) {
    for (const kelvo::Caption& c : set) {
        TComponent* target = form.FindComponent(c.component);
        if (auto* label = dynamic_cast<TLabel*>(target)) label->SetCaption(std::wstring(c.text));
        else if (auto* item = dynamic_cast<TMenuItem*>(target)) item->SetCaption(std::wstring(c.text));
    }
}

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{sizeof(info)};
    if (GetMonitorInfoW(monitor, &info)) {
        auto toRect = [](const RECT& r) { return kelvo::Rect{r.left, r.top, r.right, r.bottom}; };
        reinterpret_cast<std::vector<kelvo::Monitor>*>(data)->push_back({toRect(info.rcMonitor), toRect(info.rcWork)});
    }
    return TRUE;
}

std::vector<kelvo::Monitor> Monitors() {
    std::vector<kelvo::Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Where a window at `window` should lie, by the monitors there are now: the work area it is moved
// into is that of the monitor the system calls nearest to it.
kelvo::Point PlaceOnMonitors(const kelvo::Rect& window) {
    const RECT r{window.left, window.top, window.right, window.bottom};
    MONITORINFO nearest{sizeof(nearest)};
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &nearest)) return {window.left, window.top};
    const RECT& w = nearest.rcWork;
    return kelvo::placeOnSomeMonitor(window, Monitors(), {w.left, w.top, w.right, w.bottom});
}

}  // namespace

const FormDescription<TForm1>& TForm1::Description() {
    // The face reads as a text named by the caption and what it shows: UI Automation's proxy makes
    // a static text a Text, where a clock would be a Button that nothing happens on pressing.
    static const FormDescription<TForm1> description{
        .props = {.name = L"Form1", .caption = L" KELVO Clock", .color = kClockBlue, .clientWidth = 142,
                  .clientHeight = 40, .left = 428, .top = 229, .borderStyle = bsSingle, .systemMenu = true,
                  .formStyle = fsStayOnTop, .icon = L"MAINICON", .hint = L"Kelvo Clock",
                  .popupMenu = L"PopupMenu1", .accessibleRole = ROLE_SYSTEM_STATICTEXT},
        .onCreate = &TForm1::FormCreate,
        .onShow = &TForm1::FormShow,
        .onMouseDown = &TForm1::FormMouseDown,
        .onMouseUp = &TForm1::FormMouseUp,
        .onCloseQuery = &TForm1::FormCloseQuery,
        .onClose = &TForm1::FormClose,
        .onDestroy = &TForm1::FormDestroy,
        .accessibleText = &TForm1::FaceText,
        .components =
            {
                {.props = {.kind = ComponentKind::Panel, .name = L"Panel1", .width = 142, .height = 40,
                           .align = alClient, .color = kClockBlue},
                 .field = &TForm1::Panel1,
                 .onMouseDown = &TForm1::FormMouseDown},
                GlyphCell(L"Image1", &TForm1::Image1, 8, 4),
                GlyphCell(L"Image2", &TForm1::Image2, 24, 4),
                GlyphCell(L"Image7", &TForm1::Image7, 40, 4),
                GlyphCell(L"Image3", &TForm1::Image3, 56, 4),
                GlyphCell(L"Image4", &TForm1::Image4, 72, 4),
                GlyphCell(L"Image8", &TForm1::Image8, 88, 4),
                GlyphCell(L"Image5", &TForm1::Image5, 104, 4),
                GlyphCell(L"Image6", &TForm1::Image6, 120, 4),
                GlyphCell(L"Image9", &TForm1::Image9, 8, 20),
                GlyphCell(L"Image10", &TForm1::Image10, 24, 20),
                GlyphCell(L"Image15", &TForm1::Image15, 40, 20),
                GlyphCell(L"Image11", &TForm1::Image11, 56, 20),
                GlyphCell(L"Image12", &TForm1::Image12, 72, 20),
                GlyphCell(L"Image16", &TForm1::Image16, 88, 20),
                GlyphCell(L"Image13", &TForm1::Image13, 104, 20),
                GlyphCell(L"Image14", &TForm1::Image14, 120, 20),
                // Last on the panel, so it lies over the cells until the first tick hides it.
                {.props = {.kind = ComponentKind::Label, .name = L"Label1", .parent = L"Panel1", .left = 8,
                           .top = 13, .width = 129, .height = 13, .color = kClockBlue,
                           .caption = L"Uhr wird gestartet...", .font = {.Color = clAqua},
                           .alignment = taCenter, .transparent = true, .autoSize = false},
                 .field = &TForm1::Label1},
                {.props = {.kind = ComponentKind::ImageList, .name = L"ImageList1", .width = kelvo::kGlyphSize,
                           .height = kelvo::kGlyphSize, .images = &GlyphImages},
                 .field = &TForm1::ImageList1},
                {.props = {.kind = ComponentKind::Timer, .name = L"Timer1", .interval = 1000,
                           .phaseToSecond = true},
                 .field = &TForm1::Timer1,
                 .onTimer = &TForm1::Timer1Timer},
                {.props = {.kind = ComponentKind::PopupMenu, .name = L"PopupMenu1"}, .field = &TForm1::PopupMenu1},
                Item(L"TVordergrund", &TForm1::TVordergrund, L"Im &Vordergrund", true, true, 0, false,
                     &TForm1::TVordergrundClick),
                Item(L"tbeephour", &TForm1::tbeephour, L"Signal zur &vollen Stunde", true, true, 0, false, nullptr),
                Item(L"tbeephalfhour", &TForm1::tbeephalfhour, L"Signal zur &halben Stunde", true, true, 0, false,
                     nullptr),
                Item(L"tshowdate", &TForm1::tshowdate, L"&Datum anzeigen", true, true, 0, false,
                     &TForm1::tshowdateClick),
                Item(L"Titelleisteanzeigen", &TForm1::Titelleisteanzeigen, L"&Titelleiste anzeigen", true, true, 0,
                     false, &TForm1::TitelleisteanzeigenClick),
                Item(L"N3", &TForm1::N3, L"-", false, false, 0, false, nullptr),
                Item(L"SpracheDeutsch1", &TForm1::SpracheDeutsch1, L"Deutsch", true, false, 1, true,
                     &TForm1::SpracheDeutsch1Click),
                Item(L"SpracheEnglisch1", &TForm1::SpracheEnglisch1, L"English", true, false, 1, true,
                     &TForm1::SpracheEnglisch1Click),
                Item(L"N2", &TForm1::N2, L"-", false, false, 1, false, nullptr),
                Item(L"UeberKelvoClock1", &TForm1::UeberKelvoClock1, L"&\u00DCber Kelvo Clock...", false, false, 1,
                     false, &TForm1::UeberKelvoClock1Click),
                Item(L"N1", &TForm1::N1, L"-", false, false, 1, false, nullptr),
                Item(L"Beenden1", &TForm1::Beenden1, L"&Beenden", false, false, 1, false, &TForm1::Beenden1Click),
            },
        .messages = {{WM_TRAYICON, nullptr, &TForm1::WMTrayIcon},
                     {0, L"TaskbarCreated", &TForm1::WMTaskbarCreated},
                     {WM_SETTINGCHANGE, nullptr, &TForm1::WMSettingChange},
                     {WM_DISPLAYCHANGE, nullptr, &TForm1::WMDisplayChange}},
    };
    return description;
}

TImage* TForm1::Cell(int number) const {
    TImage* const cells[] = {Image1, Image2, Image3,  Image4,  Image5,  Image6,  Image7,  Image8,
                             Image9, Image10, Image11, Image12, Image13, Image14, Image15, Image16};
    return cells[number - 1];
}

std::wstring TForm1::FaceText() const {
    if (Label1->Visible()) return Label1->Caption();
    // The shown cells as they lie on the face: a row at a time, each from the left.
    std::vector<TImage*> shown;
    for (int number = 1; number <= 16; ++number) {
        if (Cell(number)->Visible()) shown.push_back(Cell(number));
    }
    std::sort(shown.begin(), shown.end(), [](const TImage* a, const TImage* b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    std::wstring text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0 && shown[i]->Top() != shown[i - 1]->Top()) text += L' ';
        const int glyph = ImageList1->IndexOf(*shown[i]->Picture()->Bitmap());
        if (kelvo::glyphExists(glyph)) text += kelvo::glyphCharacter(glyph);
    }
    return text;
}

// ---- start-up and shutdown ----------------------------------------------------------------------

void TForm1::FormCreate(TObject*) {
    ReadSettings();
    SetFormStyle(Option(0)->Checked() ? fsStayOnTop : fsNormal);
    Option(LanguageFile == kelvo::kGermanId ? 6 : 7)->SetChecked(true);
    ApplyLanguage(LanguageFile);
    ApplyDisplayMode();
}

void TForm1::FormShow(TObject*) { HideOwnerWindow(); }

void TForm1::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    // The move works without a title bar too.
    ReleaseCapture();
    SendMessageW(Form1->Handle(), WM_SYSCOMMAND, kDragMove, 0);
}

void TForm1::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) { SaveSettings(); }

void TForm1::FormCloseQuery(TObject*, bool&) { SaveSettings(); }

void TForm1::FormClose(TObject*, TCloseAction&) { SaveSettings(); }

void TForm1::FormDestroy(TObject*) {
    SaveSettings();
    RemoveTrayIcon();
}

void TForm1::UeberKelvoClock1Click(TObject*) { formAbout->Show(); }

void TForm1::Beenden1Click(TObject*) { Close(); }

void HideOwnerWindow() { ShowWindow(GetWindow(Form1->Handle(), GW_OWNER), SW_HIDE); }

// ---- the tick -----------------------------------------------------------------------------------

void TForm1::Timer1Timer(TObject*) {
    // One reading of the clock for time and date, so a tick across midnight cannot mix days.
    const kelvo::FaceDigits digits = kelvo::faceDigits(Now(), FormatSettings.TwelveHourClock);
    try {
        if (Option(1)->Checked() && kelvo::hourChimeDue(digits)) PlayChime(L"SOUND2");
    } catch (...) {
    }
    try {
        if (Option(2)->Checked() && kelvo::halfHourChimeDue(digits)) PlayChime(L"SOUND1");
    } catch (...) {
    }
    for (const kelvo::CellGlyph& step : kelvo::tickPlan(digits, LanguageFile)) {
        TImage* cell = Cell(step.cell);
        ImageList1->GetBitmap(step.glyph, cell->Picture()->Bitmap());
        cell->Refresh();
    }
    Label1->Hide();
}

void TForm1::PlayChime(const wchar_t* resourceName) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HRSRC resource = FindResourceW(instance, resourceName, L"WAVE");
    if (!resource) return;
    const HGLOBAL data = LoadResource(instance, resource);
    // The image stays mapped for the life of the process, so the sound may outlive this call.
    System().PlayWave(static_cast<LPCWSTR>(LockResource(data)), SND_MEMORY | SND_ASYNC);
    FreeResource(data);
}

// ---- options: display modes, stay on top, language -------------------------------------------

void TForm1::ApplyDisplayMode() {
    ShowTitle = Option(4)->Checked();
    ShowDate = Option(3)->Checked();
    for (TImage* cell : {Image9, Image10, Image11, Image12, Image13, Image14, Image15, Image16}) {
        cell->SetVisible(ShowDate);
    }
    FitFace();
    RemoveTrayIcon();
    SetBorderStyle(ShowTitle ? bsSingle : bsNone);
    AddTrayIcon();
    HideOwnerWindow();
}

SIZE TForm1::OuterSizeOf(const kelvo::DisplayMode& mode) const {
    // The caption and frame differ between Windows versions, themes and Wine, the face does not.
    return OuterSizeFor(mode.titleBar ? bsSingle : bsNone, mode.faceWidth, mode.faceHeight);
}

void TForm1::FitFace() {
    // The size is set before the border changes, so it is the one that border will need.
    const SIZE outer = OuterSizeOf(kelvo::displayModeFor(ShowDate, ShowTitle));
    FormHeight = outer.cy;
    FormWidth = outer.cx;
    SetHeight(FormHeight);
    SetWidth(FormWidth);
}

void TForm1::KeepOnMonitors(SIZE outer) {
    // A clock without a taskbar button that lies where no monitor shows it is lost to its user.
    const kelvo::Point place = PlaceOnMonitors(
        {Left(), Top(), kelvo::spanEnd(Left(), outer.cx), kelvo::spanEnd(Top(), outer.cy)});
    if (place.x != Left() || place.y != Top()) SetBounds(place.x, place.y, Width(), Height());
}

void TForm1::WMSettingChange(TMessage& Msg) {
    // A new caption height or frame width would cut the face or leave a gap below it.
    if (Msg.WParam == SPI_SETNONCLIENTMETRICS) FitFace();
    // The monitors may have changed with the work area.
    if (Msg.WParam == SPI_SETWORKAREA) KeepOnMonitors({Width(), Height()});
}

void TForm1::WMDisplayChange(TMessage&) {
    // A monitor taken away or made smaller: the system moves no window off it.
    KeepOnMonitors({Width(), Height()});
}

void TForm1::tshowdateClick(TObject*) { ApplyDisplayMode(); }

void TForm1::TitelleisteanzeigenClick(TObject*) { ApplyDisplayMode(); }

void TForm1::TVordergrundClick(TObject*) {
    RemoveTrayIcon();
    SetFormStyle(Option(0)->Checked() ? fsStayOnTop : fsNormal);
    AddTrayIcon();
}

void TForm1::ApplyLanguage(std::wstring Language) {
    if (Language == kelvo::kEnglishId) AssignCaptions(*this, kelvo::englishCaptions());
    if (Language == kelvo::kGermanId) AssignCaptions(*this, kelvo::germanCaptions());
}

void TForm1::SpracheDeutsch1Click(TObject*) {
    LanguageFile = std::wstring(kelvo::kGermanId);
    ApplyLanguage(LanguageFile);
}

void TForm1::SpracheEnglisch1Click(TObject*) {
    LanguageFile = std::wstring(kelvo::kEnglishId);
    ApplyLanguage(LanguageFile);
}

// ---- settings -----------------------------------------------------------------------------------

std::wstring SettingsFileName() { return System().ProgramFolder() + L"KELVOCLOCK.INI"; }

void TForm1::ReadSettings() {
    try {
        TIniFile ini(SettingsFileName());
        SetLeft(ini.ReadInteger(kSection, L"xpos", 10));
        SetTop(ini.ReadInteger(kSection, L"ypos", 10));
        SetWidth(ini.ReadInteger(kSection, L"width", 150));
        SetHeight(ini.ReadInteger(kSection, L"height", 40));
        for (std::size_t i = 0; i < std::size(kOptionKeys); ++i) {
            Option(i)->SetChecked(ini.ReadBool(kSection, kOptionKeys[i], true));
        }
        // Judged at the size the display mode gives it, since the stored size never survives.
        KeepOnMonitors(OuterSizeOf(kelvo::displayModeFor(Option(3)->Checked(), Option(4)->Checked())));
        LanguageFile = ini.ReadString(kSection, L"lngfile", std::wstring(kelvo::kGermanId));
    } catch (...) {
        // What was applied stays; the rest keeps its designed value.
    }
}

void TForm1::SaveSettings() {
    try {
        TIniFile ini(SettingsFileName());
        ini.WriteInteger(kSection, L"xpos", Left());
        ini.WriteInteger(kSection, L"ypos", Top());
        ini.WriteInteger(kSection, L"width", Width());
        ini.WriteInteger(kSection, L"height", Height());
        for (std::size_t i = 0; i < std::size(kOptionKeys); ++i) {
            ini.WriteBool(kSection, kOptionKeys[i], Option(i)->Checked());
        }
        ini.WriteString(kSection, L"lngfile", LanguageFile);
    } catch (...) {
        // A refused write ends this save; the next one starts again from the first key.
    }
}

// ---- the notification-area icon ---------------------------------------------------------------

void AddTrayIcon() {
    NOTIFYICONDATAW nid{sizeof(nid)};
    nid.hWnd = Form1->Handle();
    nid.uID = kTrayIconId;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_TRAYICON;
    nid.hIcon = Form1->Icon();
    const std::wstring tip = L"Kelvo Clock " + VersionText;
    // Cut to what the record holds, always with its terminating NUL.
    const std::size_t n = std::min(tip.size(), std::size(nid.szTip) - 1);
    std::wmemcpy(nid.szTip, tip.c_str(), n);
    nid.szTip[n] = L'\0';
    System().NotifyIcon(NIM_ADD, &nid);
}

void RemoveTrayIcon() {
    NOTIFYICONDATAW nid{sizeof(nid)};
    nid.hWnd = Form1->Handle();
    nid.uID = kTrayIconId;
    System().NotifyIcon(NIM_DELETE, &nid);
}

void TForm1::WMTrayIcon(TMessage& Msg) {
    const UINT event = LOWORD(Msg.LParam);
    if (event != WM_LBUTTONDOWN && event != WM_RBUTTONDOWN) return;
    POINT pt{};
    if (!System().GetCursorPos(&pt)) {
        // Open at the icon, or failing that at the clock.
        NOTIFYICONIDENTIFIER id{sizeof(id)};
        id.hWnd = Handle();
        id.uID = kTrayIconId;
        RECT r{};
        if (FAILED(Shell_NotifyIconGetRect(&id, &r))) GetWindowRect(Handle(), &r);
        pt = {r.left, r.top};
    }
    // A minimised clock has no taskbar button to come back by: the icon brings it back.
    if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
    // The menu of a notification-area icon closes on a click elsewhere only if its window is in
    // the foreground while it is open, and the posted message lets it close at once.
    wine::ForegroundForMenu(Handle(), event == WM_LBUTTONDOWN ? VK_LBUTTON : VK_RBUTTON);
    PopupMenu1->Popup(pt.x, pt.y);
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

void TForm1::WMTaskbarCreated(TMessage&) {
    // The shell restarted and forgot its icons.
    AddTrayIcon();
}
