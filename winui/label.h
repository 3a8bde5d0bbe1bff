// The label: a line of text its parent paints.
#pragma once
#include <windows.h>

#include <string>

#include "winui/control.h"

namespace winui {

class TLabel : public TControl {
public:
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    TFont Font;
    TColor Color = clBtnFace;
    TAlignment Alignment = taLeftJustify;
    bool Transparent = false;
    bool AutoSize = true;
    // Applies Font after it changed and sizes the label to its text when AutoSize is on.
    void FontChanged();
    void Paint(HDC dc) override;

private:
    void AdjustBounds();
    std::wstring caption_;
    UniqueFont font_;
};

}  // namespace winui
