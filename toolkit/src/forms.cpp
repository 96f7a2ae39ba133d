// Forms: their desktop windows, showing, closing, the modal loop and the way keys come in.
#include "toolkit/forms.h"

#include "internal.h"

#include <limits>

namespace {

constexpr UINT kLButtonDown = 0x0201;
constexpr UINT kLButtonUp = 0x0202;
constexpr UINT kRButtonDown = 0x0204;
constexpr UINT kRButtonUp = 0x0205;
constexpr UINT kMouseMove = 0x0200;

// The modifier keys as the program's windows saw them go down and up.
struct Modifiers {
    bool shift = false;
    bool control = false;
};

// One record for the whole process, shared by every form, so a modifier pressed while one form had
// the keys still counts in another.
Modifiers& KeysDown() {
    static Modifiers m;
    return m;
}

// The generic and the left and right codes all set one flag, so releasing either side clears it;
// other keys leave the record alone.
void TrackModifier(WPARAM key, bool down) {
    switch (key) {
    case VK_SHIFT:
    case 0xA0: // left shift
    case 0xA1: // right shift
        KeysDown().shift = down;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        KeysDown().control = down;
        break;
    default:
        break;
    }
}

// Shift and Ctrl come from the tracked record and Alt from bit 29 of a key message's lParam; mouse
// messages pass 0, so Alt never appears for them.
TShiftState ShiftFrom(LPARAM lParam) {
    TShiftState s;
    if (KeysDown().shift)
        s << ssShift;
    if (KeysDown().control)
        s << ssCtrl;
    if (lParam & (LPARAM{1} << 29))
        s << ssAlt;
    return s;
}

// Depth first in child order: a child with TabStop that can take focus wins, otherwise its own
// children are searched before its next sibling; controls that are not TWinControl are skipped.
TWinControl* FirstFocusable(TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w)
            continue;
        if (w->TabStop && w->CanFocus())
            return w;
        if (TWinControl* inner = FirstFocusable(w))
            return inner;
    }
    return nullptr;
}

} // namespace

// A form starts hidden at 0,0 and 320 by 240, with the canvas using the form's font, and is
// registered with the toolkit.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    visible_ = false;
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
    Canvas.Font.Assign(Font);
    toolkit_detail::RegisterForm(this);
}

TCustomForm::~TCustomForm() {
    // destroying_ makes OnDestroy run once, whether or not BeforeDestruction already ran it.
    if (!destroying_) {
        destroying_ = true;
        if (OnDestroy)
            toolkit_detail::Guard(this, [this] { OnDestroy(this); });
    }
    toolkit_detail::UnregisterForm(this);
    // Application stops pointing at this form as its main form.
    if (Application && Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
    if (handle_)
        toolkit_detail::DestroyFormWindow(*this, handle_);
    handle_ = nullptr;
}

void TCustomForm::BeforeDestruction() {
    if (destroying_)
        return;
    destroying_ = true;
    if (OnDestroy)
        toolkit_detail::Guard(this, [this] { OnDestroy(this); });
}

// Runs once: OnCreate with inCreate_ set, then a form marked visible while being built is shown;
// visible_ is reset first so SetVisible(true) sees a change.
void TCustomForm::AfterConstruction() {
    if (created_)
        return;
    created_ = true;
    inCreate_ = true;
    if (OnCreate)
        toolkit_detail::Guard(this, [this] { OnCreate(this); });
    inCreate_ = false;
    if (visible_) {
        visible_ = false;
        SetVisible(true);
    }
}

HWND TCustomForm::Handle() {
    // The window is created on first request.
    if (!handle_)
        CreateHandle();
    return handle_;
}

void TCustomForm::CreateHandle() {
    toolkit_detail::WindowSpec spec;
    spec.className = ClassName();
    spec.caption = GetCaption();
    // The window is created shown only after OnCreate has finished and when the form wants to be
    // visible.
    spec.visible = created_ && !inCreate_ && visible_;
    spec.bounds = RECT{left_, top_, left_ + width_, top_ + height_};
    spec.topmost = formStyle_ == fsStayOnTop;
    handle_ = toolkit_detail::CreateFormWindow(
        *this, spec, [this](HWND, UINT m, WPARAM w, LPARAM l) { return WindowProc(m, w, l); });
    if (noActivate_)
        toolkit_detail::SetPresentedNoActivate(handle_, true);
    // Applies alpha and colour-key settings made before the window existed.
    ApplyLayered();
}

LRESULT TCustomForm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // x and y are the signed 16-bit halves of lParam, so points left of or above the window are
    // negative: a low word of 0xFFFE gives x = -2.
    const int x = static_cast<short>(lParam & 0xFFFF);
    const int y = static_cast<short>((lParam >> 16) & 0xFFFF);
    toolkit_detail::Guard(this, [&] {
        switch (message) {
        case WM_CLOSE:
            Close();
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            TrackModifier(wParam, true);
            // The character of a key a button took is typed nowhere.
            swallowChar_ = DispatchKeyDown(static_cast<WORD>(wParam), ShiftFrom(lParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            TrackModifier(wParam, false);
            DispatchKeyUp(static_cast<WORD>(wParam), ShiftFrom(lParam));
            break;
        case WM_CHAR:
            // The WM_CHAR following a swallowed key-down is dropped; the flag is cleared after
            // every WM_CHAR either way.
            if (!swallowChar_)
                DispatchKeyPress(static_cast<char>(wParam));
            swallowChar_ = false;
            break;
        case kLButtonDown:
            // Button-down events add the pressed button to the shift state; button-up events do
            // not.
            MouseDown(mbLeft, ShiftFrom(0) << ssLeft, x, y);
            break;
        case kLButtonUp:
            MouseUp(mbLeft, ShiftFrom(0), x, y);
            break;
        case kRButtonDown:
            MouseDown(mbRight, ShiftFrom(0) << ssRight, x, y);
            break;
        case kRButtonUp:
            MouseUp(mbRight, ShiftFrom(0), x, y);
            break;
        case kMouseMove:
            MouseMove(ShiftFrom(0), x, y);
            break;
        default:
            break;
        }
    });
    // Every message is answered with 0 once its handler, run under Guard, returns.
    return 0;
}

void TCustomForm::ApplyLayered() {
    if (!handle_)
        return;
    // Layering is on when either alpha blending or the colour key is set, and both flags may
    // combine; with no window nothing happens and CreateHandle applies it later.
    DWORD flags = 0;
    if (alphaBlend_)
        flags |= LWA_ALPHA;
    if (transparent_)
        flags |= LWA_COLORKEY;
    toolkit_detail::SetPresentedLayered(handle_, flags != 0,
                                        static_cast<COLORREF>(ColorToRGB(transparentValue_)),
                                        alphaValue_, flags);
}

void TCustomForm::SetAlphaBlend(bool v) {
    if (v == alphaBlend_)
        return;
    alphaBlend_ = v;
    ApplyLayered();
}

void TCustomForm::SetAlphaBlendValue(BYTE v) {
    if (v == alphaValue_)
        return;
    alphaValue_ = v;
    ApplyLayered();
}

void TCustomForm::SetTransparentColor(bool v) {
    if (v == transparent_)
        return;
    transparent_ = v;
    ApplyLayered();
}

void TCustomForm::SetTransparentColorValue(TColor v) {
    if (v == transparentValue_)
        return;
    transparentValue_ = v;
    ApplyLayered();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
    if (v == borderStyle_)
        return;
    borderStyle_ = v;
    // Border style has no direct window call here; it is reported through ControlChanged as a
    // style change.
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Style);
}

void TCustomForm::SetFormStyle(TFormStyle v) {
    if (v == formStyle_)
        return;
    formStyle_ = v;
    // Without a window the style is only stored; CreateHandle reads it when the window is made.
    if (handle_)
        toolkit_detail::SetPresentedTopmost(handle_, v == fsStayOnTop);
}

void TCustomForm::SetNoActivate(bool v) {
    if (v == noActivate_)
        return;
    noActivate_ = v;
    if (handle_)
        toolkit_detail::SetPresentedNoActivate(handle_, v);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    // Naming the form itself as its active control counts as none.
    TWinControl* active = control == this ? nullptr : control;
    if (active == activeControl_)
        return;
    activeControl_ = active;
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Focus);
}

void TCustomForm::SetCaption(std::string v) {
    TWinControl::SetCaption(v);
    if (handle_)
        toolkit_detail::SetPresentedCaption(handle_, v);
}

int TCustomForm::FrameWidth() const {
    return toolkit_detail::FormFrame(*this).width;
}

int TCustomForm::FrameHeight() const {
    return toolkit_detail::FormFrame(*this).height;
}

bool TCustomForm::CanResize(int& newWidth, int& newHeight) {
    bool resize = true;
    // OnCanResize may change the proposed size through its references or refuse it by clearing
    // resize; without a handler the resize is allowed.
    if (OnCanResize)
        OnCanResize(this, newWidth, newHeight, resize);
    return resize;
}

void TCustomForm::BoundsChanged(bool moved, bool resized) {
    // The window follows the new bounds before the base class is told of the change.
    if (handle_)
        toolkit_detail::SetPresentedBounds(handle_,
                                           RECT{left_, top_, left_ + width_, top_ + height_});
    TWinControl::BoundsChanged(moved, resized);
}

void TCustomForm::FontChanged() {
    Canvas.Font.Assign(Font);
    TWinControl::FontChanged();
}

void TCustomForm::FocusFirst() {
    // A current active control that can still take focus is kept; otherwise the first focusable
    // one in tab-tree order, or none, becomes active.
    if (activeControl_ && activeControl_->CanFocus())
        return;
    SetActiveControl(FirstFocusable(this));
}

void TCustomForm::SetVisible(bool v) {
    if (!created_) {
        if (!v || TApplication::BuildingForm()) {
            // Built visible by CreateForm: shown once OnCreate has run.
            visible_ = v;
            return;
        }
        // Showing a form before its construction ended runs AfterConstruction first, so OnCreate
        // precedes OnShow.
        AfterConstruction();
    }
    if (v == visible_)
        return;
    visible_ = v;
    if (v) {
        // Centred only on the first showing, so later showings keep where the form was moved; a
        // 320-wide form on a 1920-wide screen gets left 800.
        if (!shownOnce_ && (Position == poScreenCenter || Position == poDesktopCenter)) {
            const int l = (toolkit_detail::ScreenWidth() - width_) / 2;
            const int t = (toolkit_detail::ScreenHeight() - height_) / 2;
            SetBounds(l, t, width_, height_);
        }
        shownOnce_ = true;
        // Handle() creates the window if it does not exist yet.
        toolkit_detail::SetPresentedVisible(Handle(), true);
        FocusFirst();
        if (OnShow)
            OnShow(this);
    } else {
        if (handle_)
            toolkit_detail::SetPresentedVisible(handle_, false);
        if (OnHide)
            OnHide(this);
    }
}

void TCustomForm::Show() {
    AfterConstruction();
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() {
    SetVisible(false);
}

void TCustomForm::BringToFront() {
    // The desktop puts a window in front only with the foreground; a form shown from the tray
    // must not take it from the user's application, so nothing moves here.
}

bool TCustomForm::Active() const {
    // True only while this form's window is the system's foreground window.
    return handle_ != nullptr && GetForegroundWindow() == handle_;
}

bool TCustomForm::QueryClose() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

TCloseAction TCustomForm::DoClose(TCloseAction action) {
    if (OnClose)
        OnClose(this, action);
    return action;
}

void TCustomForm::Close() {
    // Inside ShowModal, Close only sets mrCancel; the modal loop then runs OnCloseQuery and
    // OnClose.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!QueryClose())
        return;
    // The default action is caHide; OnClose may change it, and caNone cancels the close.
    const TCloseAction action = DoClose(caHide);
    if (action == caNone)
        return;
    // Closing the main form terminates the application whatever action OnClose chose, except
    // caNone.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide || action == caMinimize)
        Hide();
    else
        Release();
}

TModalResult TCustomForm::ShowModal() {
    AfterConstruction();
    // Showing a form modally requires it hidden; visible_ is checked after AfterConstruction,
    // which may itself have shown it.
    if (visible_)
        throw EInvalidOperation("Cannot make a visible window modal");
    modalResult_ = mrNone;
    toolkit_detail::ModalStarting(*this);
    modal_ = true;
    SetVisible(true);
    toolkit_detail::ActivatePresented(Handle());
    TCloseAction action = caHide;
    constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t limit = toolkit_detail::RunLimit();
    // With no run limit but a run budget, the loop may run until the current time plus that
    // budget.
    if (limit == kNone && toolkit_detail::RunBudget() != kNone)
        limit = toolkit_detail::Now() + toolkit_detail::RunBudget();
    bool ended = false;
    try {
        toolkit_detail::ModalStarted(*this);
        ended = toolkit_detail::RunUntil(
            [&] {
                // Termination ends the loop, turning a missing result into mrCancel and keeping
                // one already set.
                if (Application && Application->Terminated()) {
                    if (modalResult_ == mrNone)
                        modalResult_ = mrCancel;
                    return true;
                }
                if (modalResult_ == mrNone)
                    return false;
                // Each result set while the loop runs goes through OnCloseQuery and OnClose; a
                // refusal or caNone clears the result and the form stays open.
                action = QueryClose() ? DoClose(caHide) : caNone;
                if (action == caNone)
                    modalResult_ = mrNone;
                return modalResult_ != mrNone;
            },
            limit);
    } catch (...) {
        // On an exception modal_ is cleared and ModalEnded runs before rethrowing, as on the
        // normal path below.
        modal_ = false;
        toolkit_detail::ModalEnded(*this);
        throw;
    }
    modal_ = false;
    toolkit_detail::ModalEnded(*this);
    // RunUntil returning false means the limit passed with the form still open, reported as a
    // Failure naming the form.
    if (!ended)
        throw toolkit_detail::Failure("the modal form " + Name + " (" + ClassName() +
                                      ") is still open at the end of the run");
    SetVisible(false);
    // caFree queues the form for release instead of deleting it while ShowModal is still using it.
    if (action == caFree)
        Release();
    return modalResult_;
}

void TCustomForm::Release() {
    // Deletion is handed to QueueRelease rather than done during this call.
    toolkit_detail::QueueRelease(this);
}

bool TCustomForm::DispatchKeyDown(WORD key, TShiftState shift) {
    // Keys go to the active control when it can take focus; with KeyPreview the form's OnKeyDown
    // sees the key first and may zero it so the control never gets it. Without a target the form
    // handles the key itself.
    TWinControl* target = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    WORD k = key;
    if (target) {
        if (KeyPreview && OnKeyDown) {
            TShiftState s = shift;
            OnKeyDown(this, k, s);
        }
        if (k != 0)
            target->KeyDown(k, shift);
    } else {
        KeyDown(k, shift);
    }
    // What the system does with an Alt+F4 that reached it.
    if (k == VK_F4 && shift.Contains(ssAlt))
        Close();
    // Only a key still nonzero and pressed without modifiers goes to DialogKey; a true result
    // makes the following WM_CHAR be swallowed.
    return k != 0 && shift.Empty() && toolkit_detail::DialogKey(*this, k);
}

void TCustomForm::DispatchKeyUp(WORD key, TShiftState shift) {
    TWinControl* target = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    WORD k = key;
    if (target) {
        if (KeyPreview && OnKeyUp) {
            TShiftState s = shift;
            OnKeyUp(this, k, s);
        }
        if (k != 0)
            target->KeyUp(k, shift);
    } else {
        KeyUp(k, shift);
    }
}

void TCustomForm::DispatchKeyPress(char key) {
    // Characters follow the key-down routing: OnKeyPress first with KeyPreview, and a zeroed
    // character reaches no control.
    TWinControl* target = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    char c = key;
    if (target) {
        if (KeyPreview && OnKeyPress)
            OnKeyPress(this, c);
        if (c != 0)
            target->KeyPress(c);
    } else {
        KeyPress(c);
    }
}

const char* TCustomForm::ClassName() const {
    return "TCustomForm";
}

const char* TForm::ClassName() const {
    return "TForm";
}
