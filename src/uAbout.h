// The About window: version, rights notice, the two contact links and OK.
#pragma once
#include "winui/forms.h"

using namespace winui;

class TformAbout : public TForm {
public:
    static const FormDescription<TformAbout>& Description();

    TLabel* Label2 = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* lblMailto = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TButton* Button1 = nullptr;

    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void lblMailtoClick(TObject* Sender);
    void Label4Click(TObject* Sender);
};

extern TformAbout* formAbout;
