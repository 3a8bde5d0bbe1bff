// What a screen reader finds in a form: the client object a form answers WM_GETOBJECT with,
// built on the system's standard object for what the form does not say itself.
#pragma once
#include <windows.h>

#include <memory>

namespace winui {

class TForm;

// Posted to a form by a link's default action, wParam the link (a TComponent*): the click runs
// once the client's call has returned, as a server's action should not block its client.
inline constexpr UINT kAccessibleClick = WM_APP + 1;

// Shared by a form and the objects handed out for it. The form cuts it when it goes; from then on
// every call on those objects fails, however long a client keeps them.
struct AccessibleLink {
    TForm* form = nullptr;
};

// The answer to a WM_GETOBJECT for the client of `hwnd`, the window of `link`'s form; 0 when no
// object could be made, so the caller hands the message to the default handling.
LRESULT AnswerClientObject(const std::shared_ptr<AccessibleLink>& link, HWND hwnd, WPARAM wParam);

// The objects of ours alive in this process.
long LiveAccessibleObjects();

}  // namespace winui
