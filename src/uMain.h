// The main clock window and the notification-area icon.
#pragma once
#include <string>

#include "core/display_mode.h"
#include "winui/form.h"

inline constexpr UINT WM_TRAYICON = WM_USER + 1;
inline constexpr UINT kTrayIconId = 1;
// The face of both windows: red 1, green 78, blue 157.
inline constexpr winui::TColor kClockBlue = 10309121;

class TForm1 : public winui::TForm {
public:
    static const winui::FormDescription<TForm1>& Description();

    winui::TPanel* Panel1 = nullptr;
    winui::TImage* Image1 = nullptr;
    winui::TImage* Image2 = nullptr;
    winui::TImage* Image3 = nullptr;
    winui::TImage* Image4 = nullptr;
    winui::TImage* Image5 = nullptr;
    winui::TImage* Image6 = nullptr;
    winui::TImage* Image7 = nullptr;
    winui::TImage* Image8 = nullptr;
    winui::TImage* Image9 = nullptr;
    winui::TImage* Image10 = nullptr;
    winui::TImage* Image11 = nullptr;
    winui::TImage* Image12 = nullptr;
    winui::TImage* Image13 = nullptr;
    winui::TImage* Image14 = nullptr;
    winui::TImage* Image15 = nullptr;
    winui::TImage* Image16 = nullptr;
    winui::TLabel* Label1 = nullptr;
    winui::TImageList* ImageList1 = nullptr;
    winui::TTimer* Timer1 = nullptr;
    winui::TPopupMenu* PopupMenu1 = nullptr;
    winui::TMenuItem* TVordergrund = nullptr;
    winui::TMenuItem* tbeephour = nullptr;
    winui::TMenuItem* tbeephalfhour = nullptr;
    winui::TMenuItem* tshowdate = nullptr;
    winui::TMenuItem* Titelleisteanzeigen = nullptr;
    winui::TMenuItem* N3 = nullptr;
    winui::TMenuItem* SpracheDeutsch1 = nullptr;
    winui::TMenuItem* SpracheEnglisch1 = nullptr;
    winui::TMenuItem* N2 = nullptr;
    winui::TMenuItem* UeberKelvoClock1 = nullptr;
    winui::TMenuItem* N1 = nullptr;
    winui::TMenuItem* Beenden1 = nullptr;

    void FormCreate(winui::TObject* Sender);
    void FormShow(winui::TObject* Sender);
    void FormMouseDown(winui::TObject* Sender, winui::TMouseButton Button, winui::TShiftState Shift, int X, int Y);
    void FormMouseUp(winui::TObject* Sender, winui::TMouseButton Button, winui::TShiftState Shift, int X, int Y);
    void FormCloseQuery(winui::TObject* Sender, bool& CanClose);
    void FormClose(winui::TObject* Sender, winui::TCloseAction& Action);
    void FormDestroy(winui::TObject* Sender);
    void Timer1Timer(winui::TObject* Sender);
    void TVordergrundClick(winui::TObject* Sender);
    void tshowdateClick(winui::TObject* Sender);
    void TitelleisteanzeigenClick(winui::TObject* Sender);
    void SpracheDeutsch1Click(winui::TObject* Sender);
    void SpracheEnglisch1Click(winui::TObject* Sender);
    void UeberKelvoClock1Click(winui::TObject* Sender);
    void Beenden1Click(winui::TObject* Sender);

    void WMTrayIcon(winui::TMessage& Msg);
    void WMTaskbarCreated(winui::TMessage& Msg);
    void WMSettingChange(winui::TMessage& Msg);
    void WMDisplayChange(winui::TMessage& Msg);

    // Item i of the menu: the option store.
    winui::TMenuItem* Option(std::size_t index) const { return PopupMenu1->Items(index); }
    // The cell Image<number>, 1..16.
    winui::TImage* Cell(int number) const;
    // What the face shows now, read off its cells row by row; the start-up caption until the first tick.
    std::wstring FaceText() const;

private:
    void ReadSettings();
    void ApplyDisplayMode();
    // Sizes the window so that its client area is the face of the current display mode.
    void FitFace();
    // Moves a window of outer size `outer` at its top-left corner now wholly onto the monitors, if
    // it is not on them already.
    void KeepOnMonitors(SIZE outer);
    // The outer size whose client area is the face of `mode`, in the frame the system draws for it.
    SIZE OuterSizeOf(const kelvo::DisplayMode& mode) const;
    void ApplyLanguage(std::wstring Language);
    void SaveSettings();
    void PlayChime(const wchar_t* resourceName);
};

extern TForm1* Form1;
extern const std::wstring VersionText;
extern std::wstring LanguageFile;
extern bool ShowTitle, ShowDate;
extern int FormWidth, FormHeight;

void AddTrayIcon();
void RemoveTrayIcon();
// Hides the main window's owner, the application window, and with it the taskbar button.
void HideOwnerWindow();
// The full path of the settings file.
std::wstring SettingsFileName();
