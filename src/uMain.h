// The main clock window and the notification-area icon.
#pragma once
#include <string>

#include "winui/forms.h"

using namespace winui;

inline constexpr UINT WM_TRAYICON = WM_USER + 1;
inline constexpr UINT kTrayIconId = 1;

class TForm1 : public TForm {
public:
    static const FormDescription<TForm1>& Description();

    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
    TImage* Image5 = nullptr;
    TImage* Image6 = nullptr;
    TImage* Image7 = nullptr;
    TImage* Image8 = nullptr;
    TImage* Image9 = nullptr;
    TImage* Image10 = nullptr;
    TImage* Image11 = nullptr;
    TImage* Image12 = nullptr;
    TImage* Image13 = nullptr;
    TImage* Image14 = nullptr;
    TImage* Image15 = nullptr;
    TImage* Image16 = nullptr;
    TLabel* Label1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TTimer* Timer1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* TVordergrund = nullptr;
    TMenuItem* tbeephour = nullptr;
    TMenuItem* tbeephalfhour = nullptr;
    TMenuItem* tshowdate = nullptr;
    TMenuItem* Titelleisteanzeigen = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* SpracheDeutsch1 = nullptr;
    TMenuItem* SpracheEnglisch1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* UeberKelvoClock1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Beenden1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void TVordergrundClick(TObject* Sender);
    void tshowdateClick(TObject* Sender);
    void TitelleisteanzeigenClick(TObject* Sender);
    void SpracheDeutsch1Click(TObject* Sender);
    void SpracheEnglisch1Click(TObject* Sender);
    void UeberKelvoClock1Click(TObject* Sender);
    void Beenden1Click(TObject* Sender);

    void WMTrayIcon(TMessage& Msg);
    void WMTaskbarCreated(TMessage& Msg);

    // Item i of the menu: the option store.
    TMenuItem* Option(std::size_t index) const { return PopupMenu1->Items(index); }
    // The cell Image<number>, 1..16.
    TImage* Cell(int number) const;

private:
    void ReadSettings();
    void ApplyDisplayMode();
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
