// Kelvo Clock: a small desktop clock.
#include <windows.h>

#include <cstdlib>

#include "src/uAbout.h"
#include "src/uMain.h"
#include "winui/application.h"

using namespace winui;

#if defined(__GLIBCXX__)
// The library's default terminate handler prints a demangled type name to a console this GUI
// program does not have, and pulls a whole demangler into the exe to do it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    TApplication app;
    Application->Initialize();
    Application->SetTitle(L"KELVO Clock");
    Application->CreateForm(Form1);
    Application->CreateForm(formAbout);
    Application->Run();
    return 0;
}
