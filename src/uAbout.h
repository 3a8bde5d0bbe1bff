// The About window: version, rights notice, the two contact links and OK.
#pragma once
#include "winui/form.h"

// Holds the window's controls and handlers, which Description() connects by member pointer:
// renaming one, or changing a handler's signature, means changing that table too.
class TformAbout : public winui::TForm {
public:
    static const winui::FormDescription<TformAbout>& Description();

    // Null until the form is built from the description; FormCreate already relies on Label1 and
    // Label2.
    winui::TLabel* Label2 = nullptr;
    winui::TImage* Image1 = nullptr;
    winui::TImage* Image2 = nullptr;
    winui::TLabel* Label1 = nullptr;
    winui::TLabel* lblMailto = nullptr;
    winui::TLabel* Label4 = nullptr;
    winui::TLabel* Label5 = nullptr;
    winui::TLabel* Label6 = nullptr;
    winui::TButton* Button1 = nullptr;

    void FormCreate(winui::TObject* Sender);
    void Button1Click(winui::TObject* Sender);
    void lblMailtoClick(winui::TObject* Sender);
    void Label4Click(winui::TObject* Sender);
};

extern TformAbout* formAbout;
