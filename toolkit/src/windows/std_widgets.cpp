// Buttons, check boxes and radio buttons as real BUTTON windows, the group box as a window of the
// toolkit that paints its frame, and the combo box as a real COMBOBOX. The models keep the state
// and the rules (a check box's state, radio exclusivity, the events of a pick); the windows show
// it and hand the user's clicks and picks to the models.
#include "widgets.h"

#include "toolkit/stdctrls.h"

namespace toolkit_detail::win {
namespace {

// One native BUTTON window. Its kind bits (push, default push, check box, 3-state or radio, with
// or without BS_LEFTTEXT) come from MakeStdWidget and are joined to the common child styles.
class ButtonWidget : public Widget {
public:
    ButtonWidget(TWinControl& control, Widget& parent, DWORD kind)
        : Widget(control, &parent), kind_(kind) {}

    // Attach comes before Subclass, ApplyFont and the caption, so the window already belongs to
    // this widget when those calls act on it. ShowCheck then gives the new window the model's
    // current check state.
    void Create() override {
        HWND hwnd = MakeChild("BUTTON", Styles{WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | kind_, 0},
                              control_, parent_->Window(), nullptr);
        if (!hwnd)
            return;
        Attach(hwnd);
        Subclass();
        ApplyFont();
        SetWindowTextA(window_, control_.GetCaption().c_str());
        ShowCheck();
        PlaceWindow();
    }

    // A caption change resets the window text, a selection change resets the check mark, and every
    // other aspect goes to the base class.
    void Changed(Aspect what) override {
        switch (what) {
        case Aspect::Text:
            SetWindowTextA(window_, control_.GetCaption().c_str());
            break;
        case Aspect::Selection:
            ShowCheck();
            break;
        default:
            Widget::Changed(what);
            break;
        }
    }

private:
    // Maps the model's state to a check mark: cbChecked gives BST_CHECKED, cbGrayed gives
    // BST_INDETERMINATE, and anything else gives BST_UNCHECKED. A radio button maps GetChecked to
    // checked or unchecked. Push buttons are neither kind, so they return without sending
    // anything.
    void ShowCheck() {
        WPARAM check = BST_UNCHECKED;
        if (const auto* box = dynamic_cast<const TCheckBox*>(&control_))
            check = box->GetState() == cbChecked  ? BST_CHECKED
                    : box->GetState() == cbGrayed ? BST_INDETERMINATE
                                                  : BST_UNCHECKED;
        else if (const auto* radio = dynamic_cast<const TRadioButton*>(&control_))
            check = radio->GetChecked() ? BST_CHECKED : BST_UNCHECKED;
        else
            return;
        // BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON are not auto styles, so a click never changes
        // the mark by itself. The mark changes only here, after the model has applied its own
        // rules.
        SendMessageA(window_, BM_SETCHECK, check, 0);
    }

    DWORD kind_;
};

// A window of the toolkit's own class, not a native control. It passes itself as the creation
// parameter. It reports itself as a container, so its background and the graphic controls on it
// are painted by the toolkit.
class GroupBoxWidget : public Widget {
public:
    explicit GroupBoxWidget(TGroupBox& group, Widget& parent) : Widget(group, &parent) {}

    void Create() override {
        // The class must be registered before MakeChild can create a window of it.
        RegisterWidgetClass("TGroupBox");
        HWND hwnd = MakeChild("TGroupBox", Styles{WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0},
                              control_, parent_->Window(), this);
        if (!hwnd)
            return;
        Attach(hwnd);
        PlaceWindow();
    }
    bool Container() const override { return true; }
};

// The list's height below the box: room for DropDownCount items.
int DroppedHeight(const TComboBox& combo) {
    // Example: a box 21 high with DropDownCount 8 gets 21 + 8 * (21 - 6) + 2 = 143 pixels as its
    // window height.
    return combo.GetHeight() + combo.DropDownCount * (combo.GetHeight() - 6) + 2;
}

// The keys whose default edit handling moves the caret. EditProc also passes these on to the
// native edit.
bool IsCaretKey(WPARAM key) {
    return key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END;
}

// A native COMBOBOX that shows the model's items, index and text. syncing_ is true while this
// widget writes to the window itself, so that the notifications this writing causes are not sent
// back to the model as picks or typing.
class ComboWidget : public Widget {
public:
    ComboWidget(TComboBox& combo, Widget& parent) : Widget(combo, &parent), combo_(combo) {}
    // Puts the edit part's own procedure back, so no later message of the edit reaches a destroyed
    // widget.
    ~ComboWidget() override { ReleaseEdit(); }

    void Create() override {
        // A csDropDownList box gets CBS_DROPDOWNLIST, which has no edit part. Every other style
        // gets CBS_DROPDOWN, which has one.
        const DWORD kind = combo_.GetStyle() == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
        const Styles s =
            ChildStyles(WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | kind, bsNone, combo_.Ctl3D);
        HWND hwnd = MakeChild("COMBOBOX", s, combo_, parent_->Window(), nullptr);
        if (!hwnd)
            return;
        Attach(hwnd);
        Subclass();
        ApplyFont();
        SendMessageA(window_, CB_LIMITTEXT, static_cast<WPARAM>(combo_.GetMaxLength()), 0);
        // TakeEdit runs after Attach because it looks up the edit as a child of window_. FillItems
        // runs before Place, and it also shows the model's selection and text.
        TakeEdit();
        FillItems();
        Place();
    }

    void Changed(Aspect what) override {
        switch (what) {
        case Aspect::Items:
            FillItems();
            break;
        case Aspect::Selection:
        case Aspect::Text:
            Show();
            break;
        case Aspect::Style:
            Recreate();
            break;
        case Aspect::Look:
            // CB_SHOWDROPDOWN is sent only when the window's dropped state differs from the
            // model's, so a list that is already in the right state is left as it is.
            if ((SendMessageA(window_, CB_GETDROPPEDSTATE, 0, 0) != 0) != combo_.GetDroppedDown())
                SendMessageA(window_, CB_SHOWDROPDOWN, combo_.GetDroppedDown() ? TRUE : FALSE, 0);
            break;
        case Aspect::Bounds:
        case Aspect::Visible:
        case Aspect::Enabled:
            Place();
            break;
        default:
            Widget::Changed(what);
            break;
        }
    }

    // Opening and closing the list reach the model even while syncing_ is set, and only when its
    // state differs. The other notifications are dropped while this widget is updating the window
    // itself.
    void Notified(WORD code) override {
        if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
            const bool open = code == CBN_DROPDOWN;
            if (open != combo_.GetDroppedDown())
                Guard(&combo_, [&] { combo_.SetDroppedDown(open); });
            return;
        }
        if (syncing_)
            return;
        if (code == CBN_SELCHANGE) {
            // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, and PickItem receives that
            // -1 unchanged.
            const int index = static_cast<int>(SendMessageA(window_, CB_GETCURSEL, 0, 0));
            Guard(&combo_, [&] { combo_.PickItem(index); });
        } else if (code == CBN_EDITCHANGE) {
            const std::string text = WindowText();
            Guard(&combo_, [&] { combo_.TypeText(text); });
        }
    }

private:
    // PlaceWindow applies the model's bounds and visibility. MoveWindow then sets the height to
    // DroppedHeight, because a combo box's window height includes its dropped list.
    void Place() {
        PlaceWindow();
        MoveWindow(window_, combo_.GetLeft(), combo_.GetTop(), combo_.GetWidth(),
                   DroppedHeight(combo_), TRUE);
    }

    // The edit part's keys go to the model as the combo's own (OnKeyPress, the typing rules);
    // the caret keys move its caret too.
    void TakeEdit() {
        // In a CBS_DROPDOWN box the first child window is the edit part.
        edit_ = combo_.GetStyle() == csDropDownList ? nullptr : GetWindow(window_, GW_CHILD);
        if (!edit_)
            return;
        // The widget pointer is stored before the procedure is replaced, so EditProc finds it on
        // the very first message it receives.
        SetWindowLongPtrA(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        editOriginal_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
    }

    void ReleaseEdit() {
        if (edit_ && IsWindow(edit_)) {
            SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editOriginal_));
            SetWindowLongPtrA(edit_, GWLP_USERDATA, 0);
        }
        edit_ = nullptr;
    }

    // Non-key messages go to the edit's own procedure. Key messages go to the widget's Message, so
    // the model handles them as the combo's keys, and the model's result is returned. The key-down
    // and key-up of caret keys are then also passed to the edit, so its caret still moves.
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ComboWidget*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        // After ReleaseEdit has cleared the user data, self is nullptr and DefWindowProcA handles
        // the message.
        if (!self || !IsKeyMessage(message))
            return CallWindowProcA(self ? self->editOriginal_ : DefWindowProcA, hwnd, message,
                                   wParam, lParam);
        LRESULT result = 0;
        self->Widget::Message(message, wParam, lParam, result);
        if ((message == WM_KEYDOWN || message == WM_KEYUP) && IsCaretKey(wParam))
            return CallWindowProcA(self->editOriginal_, hwnd, message, wParam, lParam);
        return result;
    }

    // A change of style rebuilds the window so that the new combo kind takes effect. The edit
    // hook, the user data and the original procedure are taken back before DestroyWindow, so the
    // destruction messages do not pass through this widget. Create then starts again from an empty
    // window_ and original_.
    void Recreate() {
        ReleaseEdit();
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        DestroyWindow(window_);
        window_ = nullptr;
        original_ = nullptr;
        Create();
    }

    // The buffer holds one more character for the terminator. If GetWindowTextA fails it returns
    // 0, which leaves an empty string.
    std::string WindowText() const {
        const int n = GetWindowTextLengthA(window_);
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        const int got = GetWindowTextA(window_, text.data(), n + 1);
        text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
        return text;
    }

    // CB_RESETCONTENT also clears the selection, so Show runs afterwards to restore the model's
    // index and text.
    void FillItems() {
        syncing_ = true;
        SendMessageA(window_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : combo_.Items)
            SendMessageA(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        syncing_ = false;
        Show();
    }

    void Show() {
        syncing_ = true;
        // An index of -1 goes through the cast unchanged and leaves no item selected.
        SendMessageA(window_, CB_SETCURSEL, static_cast<WPARAM>(combo_.GetItemIndex()), 0);
        // The text is written only when it differs and only in a box with an edit part, so an
        // unchanged text keeps its caret and selection.
        if (combo_.GetStyle() != csDropDownList && WindowText() != combo_.GetText()) {
            SetWindowTextA(window_, combo_.GetText().c_str());
            // The model types at the end: the caret stands there.
            const int end = static_cast<int>(combo_.GetText().size());
            // For example, the text "abc" gives a selection from 3 to 3, which is an empty
            // selection with the caret after the "c".
            SendMessageA(window_, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
        }
        syncing_ = false;
    }

    TComboBox& combo_;
    bool syncing_ = false;
    HWND edit_ = nullptr;
    WNDPROC editOriginal_ = nullptr;
};

} // namespace

// Each model class is tried in turn. Any other control gets nullptr, which means it has no
// presentation here.
std::unique_ptr<Widget> MakeStdWidget(TWinControl& control, Widget& parent) {
    if (auto* button = dynamic_cast<TButton*>(&control))
        return std::make_unique<ButtonWidget>(
            control, parent,
            static_cast<DWORD>(button->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    // The box stands right of its caption with taLeftJustify.
    if (auto* box = dynamic_cast<TCheckBox*>(&control))
        return std::make_unique<ButtonWidget>(
            control, parent,
            static_cast<DWORD>((box->AllowGrayed ? BS_3STATE : BS_CHECKBOX) |
                               (box->Alignment == taLeftJustify ? BS_LEFTTEXT : 0)));
    // Clicks on a radio button do not clear its siblings. Exclusivity is the model's rule, and
    // each model change reaches its button through ShowCheck.
    if (auto* radio = dynamic_cast<TRadioButton*>(&control))
        return std::make_unique<ButtonWidget>(
            control, parent,
            static_cast<DWORD>(BS_RADIOBUTTON |
                               (radio->Alignment == taLeftJustify ? BS_LEFTTEXT : 0)));
    if (auto* group = dynamic_cast<TGroupBox*>(&control))
        return std::make_unique<GroupBoxWidget>(*group, parent);
    if (auto* combo = dynamic_cast<TComboBox*>(&control))
        return std::make_unique<ComboWidget>(*combo, parent);
    return nullptr;
}

} // namespace toolkit_detail::win
