// Kelvo Clock: a small desktop clock.
#include <windows.h>

#include "src/uAbout.h"
#include "src/uMain.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    TApplication app;
    Application->Initialize();
    Application->SetTitle(L"KELVO Clock");
    Application->CreateForm(Form1);
    Application->CreateForm(formAbout);
    Application->Run();
    return 0;
}
