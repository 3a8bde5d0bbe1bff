// What a screen reader finds in a form: the client object a form answers WM_GETOBJECT with,
// built on the system's standard object for what the form does not say itself, and the objects
// of its windowed controls.
#pragma once
#include <windows.h>

#include <memory>

namespace winui {

class TControl;
class TForm;

// Posted to a form by a link's default action, wParam the link (a TComponent*): the click runs
// once the client's call has returned, as a server's action should not block its client.
// Registered, so that no number a form binds for itself can be taken for it.
UINT AccessibleClickMessage();

// Shared by a form and the objects handed out for it, made with the form. The form cuts it
// first thing when it goes; from then on every call on those objects fails, however long a
// client keeps them and whenever they were asked for.
struct AccessibleLink {
    TForm* form = nullptr;
};

// The answer to a WM_GETOBJECT for the client of `hwnd`, the window of `link`'s form, or (with
// `control`) for the client of a windowed control of that form, `hwnd` being the control's
// window; 0 when no object could be made, so the caller hands the message to the default handling.
LRESULT AnswerClientObject(const std::shared_ptr<AccessibleLink>& link, HWND hwnd, WPARAM wParam,
                           TControl* control = nullptr);

}  // namespace winui
