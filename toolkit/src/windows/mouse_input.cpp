// Real mouse messages to the models' events, in the order the toolkit's control interface gives
// them: a press, then the release and the click; a double click's second press and the double
// click. A container passes them to the graphic control under the mouse, or to the control that
// was pressed until the button comes up.
#include "widgets.h"

#include <set>

namespace toolkit_detail::win {
namespace {

// Records the control a button went down on, the window the press came through, and whether
// releasing it can be a click.
struct Press {
    TControl* control = nullptr;
    HWND window = nullptr;
    bool clicks = false; // the release over the control is a click
};

Press& Pressed() {
    static Press press;
    return press;
}

// Controls deleted while a message is being delivered.
std::set<const TControl*>& Gone() {
    // Emptied as each mouse message starts; ForgetPress adds to it.
    static std::set<const TControl*> gone;
    return gone;
}

// The mouse wParam has no Alt bit, so Alt is read from the key state, whose sign bit is set while
// the key is down.
TShiftState ShiftOf(WPARAM wParam) {
    TShiftState s;
    if (wParam & MK_SHIFT)
        s << ssShift;
    if (wParam & MK_CONTROL)
        s << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    if (wParam & MK_LBUTTON)
        s << ssLeft;
    if (wParam & MK_RBUTTON)
        s << ssRight;
    if (wParam & MK_MBUTTON)
        s << ssMiddle;
    return s;
}

// The topmost visible, enabled graphic control at the point, else the container itself.
TControl* ControlAt(TWinControl& container, int x, int y) {
    // Walks from the last control to the first, so a later control wins where two overlap. Bounds
    // are half-open: left 10 and width 20 cover x from 10 to 29.
    for (int i = container.ControlCount() - 1; i >= 0; --i) {
        TControl* c = container.Controls(i);
        if (!dynamic_cast<TGraphicControl*>(c) || !c->GetVisible() || !c->GetEnabled())
            continue;
        if (x >= c->GetLeft() && x < c->GetLeft() + c->GetWidth() && y >= c->GetTop() &&
            y < c->GetTop() + c->GetHeight())
            return c;
    }
    return &container;
}

// Gives the button of a press, release or double click; any other message leaves button unchanged
// and returns false.
bool ButtonOf(UINT message, TMouseButton& button) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        button = mbLeft;
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        button = mbRight;
        return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        button = mbMiddle;
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsMouseMessage(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP || message == WM_CHAR;
}

// A press held on the control is cleared, so later messages go by position again.
void ForgetPress(const TControl* control) {
    Gone().insert(control);
    if (Pressed().control == control)
        Pressed() = Press{};
}

void RouteMouse(Widget& widget, UINT message, WPARAM wParam, LPARAM lParam) {
    // Gone is emptied for each message, so it holds only the controls deleted while this message
    // is delivered.
    Gone().clear();
    // Cast through short so that positions left of or above the window, seen while capturing, stay
    // negative.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    const HWND window = widget.Window();
    TControl* target = &widget.Control();
    // In a container, the pressed control keeps every message until release; otherwise the graphic
    // control under the mouse gets it.
    if (widget.Container())
        target = Pressed().control && Pressed().window == window
                     ? Pressed().control
                     : ControlAt(widget.Control(), x, y);
    // A graphic control gets coordinates relative to its own top-left corner.
    const bool inner = target != &widget.Control();
    const int lx = inner ? x - target->GetLeft() : x;
    const int ly = inner ? y - target->GetTop() : y;
    const TShiftState shift = ShiftOf(wParam);
    // A mouse move keeps mbLeft, which MouseMove does not take.
    TMouseButton button = mbLeft;
    ButtonOf(message, button);

    switch (message) {
    case WM_MOUSEMOVE:
        Guard(target, [&] { target->MouseMove(shift, lx, ly); });
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Only a left press can end in a click. Capture keeps the release coming to this window
        // even when the mouse is outside it.
        Pressed() = Press{target, window, button == mbLeft};
        if (widget.Container())
            SetCapture(window);
        Guard(target, [&] { target->MouseDown(button, shift, lx, ly); });
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // A double click's press never clicks, so its release gives no Click after DblClick.
        Pressed() = Press{target, window, false};
        if (widget.Container())
            SetCapture(window);
        TShiftState twice = shift;
        twice << ssDouble;
        Guard(target, [&] { target->MouseDown(button, twice, lx, ly); });
        // DblClick follows only for the left button, and only if MouseDown did not delete the
        // target.
        if (button == mbLeft && !Gone().count(target))
            Guard(target, [&] { target->DblClick(); });
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        // A click needs the left button released over the same control it went down on; with width
        // 20, lx 19 clicks but lx 20 does not.
        const bool click = Pressed().control == target && Pressed().clicks && button == mbLeft &&
                           lx >= 0 && ly >= 0 && lx < target->GetWidth() &&
                           ly < target->GetHeight();
        // The press is cleared before MouseUp runs, so anything the handler starts sees no press
        // held.
        Pressed() = Press{};
        // Capture is released only if this window still holds it.
        if (widget.Container() && GetCapture() == window)
            ReleaseCapture();
        Guard(target, [&] { target->MouseUp(button, shift, lx, ly); });
        if (click && !Gone().count(target))
            Guard(target, [&] { target->Click(); });
        break;
    }
    default:
        break;
    }
}

} // namespace toolkit_detail::win
