/*
 * Lays out the About window as a table of controls and answers its events. Description() ties each
 * control to a pointer in TformAbout and, for the two links and the button, to a click handler;
 * FormCreate then adjusts the texts that can differ between builds and systems. Both link handlers
 * go through OpenWithShell and swallow exceptions, so a target that cannot be opened does not
 * disturb the running clock.
 */
#include "src/uAbout.h"

#include <oleacc.h>

#include "src/uMain.h"
#include "winui/application.h"
#include "winui/platform.h"

#include "build_settings.h"

using namespace winui;

// The About item in the main form's menu calls Show through this pointer, so wWinMain hands it to
// CreateForm before the message loop starts.
TformAbout* formAbout = nullptr;

namespace {

const TFont kWhite{.Color = clWhite};
// The links are ordinary labels; this font and the hand cursor are what mark them as clickable.
const TFont kLink{.Color = clAqua, .Underline = true};

using D = ComponentDescription<TformAbout>;

// The null verb asks the shell for the target's default action, so one call serves both mail and
// web addresses. The main form's window is passed as owner for anything the shell displays.
void OpenWithShell(const std::wstring& target) {
    System().ShellExecute(Application->MainForm->Handle(), nullptr, target.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace

// Positions assume the client width of 259: the banner at 23 with width 213 leaves 23 on its
// right, and the button at 92 with width 75 leaves 92. The L"" before a build setting joins with
// it into one wide literal, so those settings must be string literals.
const FormDescription<TformAbout>& TformAbout::Description() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const FormDescription<TformAbout> description{
        .props = {.name = L"formAbout", .caption = L"Kelvo Clock", .color = kClockBlue, .clientWidth = 259,
                  .clientHeight = 198, .left = 411, .top = 201, .borderStyle = bsSingle, .systemMenu = true,
                  .formStyle = fsNormal, .position = poScreenCenter, .icon = L"MAINICON"},
        .onCreate = &TformAbout::FormCreate,
        .components =
            {
                D{.props = {.kind = ComponentKind::Label, .name = L"Label2", .left = 36, .top = 72, .width = 187,
                            .height = 13, .color = kClockBlue, .caption = L"" KELVO_RIGHTS_NOTICE, .font = kWhite,
                            .transparent = true, .autoSize = true,
                            .accessibleRole = ROLE_SYSTEM_STATICTEXT},
                  .field = &TformAbout::Label2},
                D{.props = {.kind = ComponentKind::Image, .name = L"Image1", .left = 7, .top = 128, .width = 246,
                            .height = 34, .transparent = true, .autoSize = true, .picture = L"LOGO",
                            .accessibleRole = ROLE_SYSTEM_GRAPHIC, .accessibleName = L"KELVO"},
                  .field = &TformAbout::Image1},
                D{.props = {.kind = ComponentKind::Image, .name = L"Image2", .left = 23, .top = 0, .width = 213,
                            .height = 67, .stretch = true, .picture = L"BANNER",
                            .accessibleRole = ROLE_SYSTEM_GRAPHIC, .accessibleName = L"KELVO CLOCK"},
                  .field = &TformAbout::Image2},
                D{.props = {.kind = ComponentKind::Label, .name = L"Label1", .left = 188, .top = 4, .width = 62,
                            .height = 13, .color = kClockBlue, .caption = L"Version 1.1.0", .font = kWhite,
                            .alignment = taRightJustify, .transparent = true, .autoSize = true,
                            .accessibleRole = ROLE_SYSTEM_STATICTEXT},
                  .field = &TformAbout::Label1},
                D{.props = {.kind = ComponentKind::Label, .name = L"lblMailto", .left = 89, .top = 88, .width = 113,
                            .height = 13, .color = kClockBlue, .caption = L"" KELVO_CONTACT_MAIL, .font = kLink,
                            .transparent = true, .autoSize = true, .hint = L"eMail", .showHint = true,
                            .cursor = crHandPoint, .accessibleRole = ROLE_SYSTEM_LINK},
                  .field = &TformAbout::lblMailto,
                  .onClick = &TformAbout::lblMailtoClick},
                D{.props = {.kind = ComponentKind::Label, .name = L"Label4", .left = 90, .top = 104, .width = 134,
                            .height = 13, .color = kClockBlue, .caption = L"" KELVO_WEB_SHOWN, .font = kLink,
                            .transparent = true, .autoSize = true, .hint = L"Internet", .showHint = true,
                            .cursor = crHandPoint, .accessibleRole = ROLE_SYSTEM_LINK},
                  .field = &TformAbout::Label4,
                  .onClick = &TformAbout::Label4Click},
                D{.props = {.kind = ComponentKind::Label, .name = L"Label5", .left = 53, .top = 88, .width = 28,
                            .height = 13, .color = kClockBlue, .caption = L"eMail:", .font = kWhite,
                            .alignment = taRightJustify, .transparent = true, .autoSize = true,
                            .accessibleRole = ROLE_SYSTEM_STATICTEXT},
                  .field = &TformAbout::Label5},
                D{.props = {.kind = ComponentKind::Label, .name = L"Label6", .left = 42, .top = 104, .width = 39,
                            .height = 13, .color = kClockBlue, .caption = L"Internet:", .font = kWhite,
                            .alignment = taRightJustify, .transparent = true, .autoSize = true,
                            .accessibleRole = ROLE_SYSTEM_STATICTEXT},
                  .field = &TformAbout::Label6},
                D{.props = {.kind = ComponentKind::Button, .name = L"Button1", .left = 92, .top = 168, .width = 75,
                            .height = 25, .caption = L"OK", .accessibleRole = ROLE_SYSTEM_PUSHBUTTON},
                  .field = &TformAbout::Button1,
                  .onClick = &TformAbout::Button1Click},
            },
    };
    return description;
}

void TformAbout::FormCreate(TObject*) {
    // Set before the label's bounds are read below, because the label sizes itself to its caption.
    // The tray tip uses the same VersionText.
    Label1->SetCaption(VersionText);
    // The rights notice is a build setting and the face is the system's: kept inside the window,
    // with the margins of the version line, which ends at x 250.
    const int right = Label1->BoundsRect().right;
    // With the version line ending at 250 in a client width of 259, the limits are 9 and 250,
    // which leaves 9 pixels on either side.
    Label2->FitWithin(Label2->Left(), ClientWidth() - right, right);
}

void TformAbout::Button1Click(TObject*) { Close(); }

void TformAbout::lblMailtoClick(TObject*) {
    try {
        // The visible caption is also the address, so changing the label's text changes where the
        // mail goes.
        OpenWithShell(L"MAILTO:" + lblMailto->Caption());
    } catch (...) {
    }
}

void TformAbout::Label4Click(TObject*) {
    try {
        // Here the shown text and the opened address are separate settings; changing one leaves
        // the other as it was.
        OpenWithShell(L"" KELVO_WEB_URL);
    } catch (...) {
    }
}
