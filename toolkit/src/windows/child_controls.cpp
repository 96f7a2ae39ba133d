// The windowed controls as real child windows: the panel (a window of the toolkit that paints
// itself and its graphic controls), the list box (a LISTBOX) and the edits (an EDIT). The model
// keeps the state and the typing rules: keys go to the model, which the window then shows.
#include "widgets.h"

#include "toolkit/checklst.h"
#include "toolkit/extctrls.h"
#include "toolkit/mask.h"
#include "toolkit/stdctrls.h"

#include <algorithm>

namespace toolkit_detail::win {

// Each child gets WS_CHILD and WS_CLIPSIBLINGS plus the caller's style. Only bsSingle adds a
// border: a sunken client edge (an extended style) when Ctl3D is set, otherwise a flat WS_BORDER.
// Any other border style leaves exStyle at 0.
Styles ChildStyles(DWORD style, TBorderStyle border, bool ctl3d) {
    Styles s{WS_CHILD | WS_CLIPSIBLINGS | style, 0};
    if (border == bsSingle) {
        if (ctl3d)
            s.exStyle |= WS_EX_CLIENTEDGE;
        else
            s.style |= WS_BORDER;
    }
    return s;
}

// The window is created at the model's left, top, width and height in the parent's client
// coordinates, with empty text, no menu or ID, and this process's module as instance. param
// becomes the lpCreateParams of WM_CREATE. On failure the result is null, and each Create checks
// for that before Attach.
HWND MakeChild(const char* windowClass, const Styles& s, const TControl& control, HWND parent,
               void* param) {
    return CreateWindowExA(s.exStyle, windowClass, "", s.style, control.GetLeft(), control.GetTop(),
                           control.GetWidth(), control.GetHeight(), parent, nullptr,
                           GetModuleHandleA(nullptr), param);
}

namespace {

class PanelWidget : public Widget {
public:
    PanelWidget(TPanel& panel, Widget& parent) : Widget(panel, &parent), panel_(panel) {}

    // The class is registered before it is used. WS_CLIPCHILDREN keeps the panel's own painting
    // off its child windows. Unlike the list and the edit, the panel passes itself as the creation
    // parameter and is not subclassed.
    void Create() override {
        RegisterWidgetClass("TPanel");
        const Styles s = ChildStyles(WS_CLIPCHILDREN, panel_.BorderStyle, panel_.Ctl3D);
        HWND hwnd = MakeChild("TPanel", s, panel_, parent_->Window(), this);
        // Without a window the widget stays unattached, and nothing after this runs.
        if (!hwnd)
            return;
        Attach(hwnd);
        PlaceWindow();
    }
    bool Container() const override { return true; }
    // A new font only needs the whole panel repainted, without erasing (FALSE); every other aspect
    // goes to the base.
    void Changed(Aspect what) override {
        if (what == Aspect::Font)
            InvalidateRect(window_, nullptr, FALSE);
        else
            Widget::Changed(what);
    }

private:
    TPanel& panel_;
};

class ListWidget : public Widget {
public:
    // checks_ is null for a plain list box. The cast is made once here and decides, for the
    // widget's whole life, whether items are owner-drawn with check boxes.
    ListWidget(TListBox& list, Widget& parent)
        : Widget(list, &parent), list_(list), checks_(dynamic_cast<TCheckListBox*>(&list)) {}

    void Create() override {
        DWORD style = WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        // A check list box draws its boxes itself, and stands its items side by side in columns.
        if (checks_)
            style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
        // Only a check list with Columns > 0 gets columns and a horizontal bar; every other list
        // scrolls vertically, e.g. a plain list box gets just WS_VSCROLL.
        style |= checks_ && checks_->Columns > 0 ? WS_HSCROLL | LBS_MULTICOLUMN : WS_VSCROLL;
        const Styles s = ChildStyles(style, list_.BorderStyle, list_.Ctl3D);
        HWND hwnd = MakeChild("LISTBOX", s, list_, parent_->Window(), nullptr);
        if (!hwnd)
            return;
        Attach(hwnd);
        // Subclassing comes before FillItems, so the LB_SETCURSEL sent by Select already passes
        // through Message, where syncing_ keeps it from flowing back into the model.
        Subclass();
        ApplyFont();
        FillItems();
        PlaceWindow();
    }

    void Changed(Aspect what) override {
        switch (what) {
        case Aspect::Items:
            FillItems();
            break;
        case Aspect::Selection:
            Select();
            break;
        case Aspect::Font:
            ApplyFont();
            // A new font sets the item height anew.
            SendMessageA(window_, LB_SETITEMHEIGHT, 0, MAKELPARAM(list_.ItemHeight, 0));
            break;
        case Aspect::Bounds:
            // The base places the window first, so the column width is computed from the new
            // client width.
            Widget::Changed(what);
            SetColumnWidth();
            break;
        default:
            Widget::Changed(what);
            break;
        }
    }

    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        // syncing_ tells this widget's own Select apart from an LB_SETCURSEL sent by anyone else.
        // The list applies it first, then the resulting selection is read back (-1 when the index
        // was out of range or cleared) and given to the model under Guard.
        if (message == LB_SETCURSEL && !syncing_) {
            // A selection made from outside is the model's too (without an event, as setting
            // ItemIndex fires none).
            result = Default(message, wParam, lParam);
            const int index = static_cast<int>(SendMessageA(window_, LB_GETCURSEL, 0, 0));
            Guard(&list_, [&] { list_.SetItemIndex(index); });
            return true;
        }
        return Widget::Message(message, wParam, lParam, result);
    }

    // The item's box, checked as the model has it, then its text.
    bool DrawItem(const DRAWITEMSTRUCT& item) override {
        // Only check lists are drawn here. itemID -1 is what the list sends for an empty list's
        // focus, which has no item to draw.
        if (!checks_ || item.itemID == static_cast<UINT>(-1))
            return false;
        const int index = static_cast<int>(item.itemID);
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        RECT r = item.rcItem;
        Fill(item.hDC, r, list_.GetColor());
        // The box side is at most 13 and shrinks for shorter items, centred vertically. For an
        // item 20 tall: box 13, top = r.top + (20 - 13) / 2 = r.top + 3, bottom r.top + 16.
        const int box = std::min(13, static_cast<int>(r.bottom - r.top));
        RECT check{r.left + 1, r.top + (r.bottom - r.top - box) / 2, r.left + 1 + box, 0};
        check.bottom = check.top + box;
        DrawFrameControl(item.hDC, &check, DFC_BUTTON,
                         DFCS_BUTTONCHECK | (checks_->Checked(index) ? DFCS_CHECKED : 0) |
                             (list_.GetEnabled() ? 0 : DFCS_INACTIVE));
        // Only the text part takes the highlight; the box keeps the list's colour.
        RECT text{r.left + kCheckBoxRoom, r.top, r.right, r.bottom};
        if (selected)
            Fill(item.hDC, text, clHighlight);
        // An index the model's Items lack draws with an empty caption instead of reading past the
        // end.
        const std::string caption = index < list_.Items.Count() ? list_.Items[index] : "";
        HGDIOBJ old = SelectObject(item.hDC, font_);
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, ToColorRef(selected ? clHighlightText : list_.Font.GetColor()));
        RECT inner{text.left + 2, text.top, text.right, text.bottom};
        DrawTextA(item.hDC, caption.data(), static_cast<int>(caption.size()), &inner,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(item.hDC, old);
        // The focus rectangle frames the text part only, matching the highlight.
        if (item.itemState & ODS_FOCUS)
            DrawFocusRect(item.hDC, &text);
        return true;
    }

private:
    // The model's box is 16 pixels wide: a press within them toggles the check.
    static constexpr int kCheckBoxRoom = 16;

    // The columns share the client area: wider ones would need the scroll bar, which then takes
    // the height of the one line of items.
    void SetColumnWidth() {
        // Only multi-column check lists set this. The width is the client width divided by
        // Columns, at least 1: client 300 with 4 columns gives 75; client 2 with 3 columns gives
        // 0, raised to 1.
        if (!checks_ || checks_->Columns <= 0)
            return;
        RECT client{};
        GetClientRect(window_, &client);
        SendMessageA(window_, LB_SETCOLUMNWIDTH,
                     static_cast<WPARAM>(std::max<LONG>(1, client.right / checks_->Columns)), 0);
        // The columns moved, so the whole list is erased and repainted.
        InvalidateRect(window_, nullptr, TRUE);
    }

    // Redraw is off while the list is rebuilt, so it doesn't repaint for each string. Strings are
    // appended in model order, and the list is not sorted, so window indexes match the model's,
    // which DrawItem and Select rely on.
    void FillItems() {
        syncing_ = true;
        SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
        SendMessageA(window_, LB_RESETCONTENT, 0, 0);
        for (const std::string& item : list_.Items)
            SendMessageA(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageA(window_, LB_SETITEMHEIGHT, 0, MAKELPARAM(list_.ItemHeight, 0));
        SetColumnWidth();
        SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
        syncing_ = false;
        // Resetting the content cleared the selection, so the model's index is applied again once
        // redraw is back on.
        Select();
        InvalidateRect(window_, nullptr, TRUE);
    }

    void Select() {
        syncing_ = true;
        // The model's ItemIndex goes to the window; syncing_ makes Message let this LB_SETCURSEL
        // through without reporting it back.
        SendMessageA(window_, LB_SETCURSEL, static_cast<WPARAM>(list_.GetItemIndex()), 0);
        syncing_ = false;
    }

    TListBox& list_;
    TCheckListBox* checks_;
    // True only while this widget itself drives the window.
    bool syncing_ = false;
};

class EditWidget : public Widget {
public:
    EditWidget(TCustomEdit& edit, Widget& parent) : Widget(edit, &parent), edit_(edit) {}

    void Create() override {
        // ES_AUTOHSCROLL lets the text scroll past the edit's width. ReadOnly is only read here,
        // at creation.
        const Styles s =
            ChildStyles(WS_TABSTOP | ES_AUTOHSCROLL | (edit_.ReadOnly ? ES_READONLY : 0),
                        edit_.BorderStyle, edit_.Ctl3D);
        HWND hwnd = MakeChild("EDIT", s, edit_, parent_->Window(), nullptr);
        if (!hwnd)
            return;
        Attach(hwnd);
        Subclass();
        ApplyFont();
        // The model's text and caret are in the window before it is placed.
        Show();
        PlaceWindow();
    }

    void ApplyFont() {
        // This is called from Create and on a font change, after the base has set the font.
        Widget::ApplyFont();
        // Borderless, the edit is as wide as its text: no margins inside.
        if (edit_.BorderStyle == bsNone)
            SendMessageA(window_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    }

    void Changed(Aspect what) override {
        switch (what) {
        // Both text and selection resync through Show, which rewrites the text only when it
        // differs.
        case Aspect::Text:
        case Aspect::Selection:
            Show();
            break;
        case Aspect::Font:
            ApplyFont();
            break;
        default:
            Widget::Changed(what);
            break;
        }
    }

    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (IsMouseMessage(message)) {
            // The toolkit sees the mouse first, then the edit's own handling moves the caret.
            // Every mouse message except a plain move is followed by reading the caret back into
            // the model.
            RouteMouse(*this, message, wParam, lParam);
            result = Default(message, wParam, lParam);
            if (message != WM_MOUSEMOVE)
                TakeCaret();
            return true;
        }
        if (message == WM_PAINT) {
            // The edit paints normally first; the cut-off blanks are then drawn on top.
            result = Default(message, wParam, lParam);
            PaintClippedBlanks();
            return true;
        }
        // An EM_SETSEL or WM_SETTEXT from outside (not from Show) is applied by the edit, then
        // pulled into the model. TakeText ends in Show, so the window shows the model's version of
        // the text.
        if (!syncing_ && (message == EM_SETSEL || message == WM_SETTEXT)) {
            result = Default(message, wParam, lParam);
            if (message == WM_SETTEXT)
                TakeText();
            else
                TakeCaret();
            return true;
        }
        return Widget::Message(message, wParam, lParam, result);
    }

    void Notified(WORD code) override {
        // EN_CHANGE follows typing and pastes. The one caused by SetWindowTextA inside Show is
        // skipped through syncing_.
        if (code == EN_CHANGE && !syncing_)
            TakeText();
    }

private:
    // An edit lower than its font's line cuts off what lies below the baseline, the underscore
    // that marks an empty position among it: such a blank is drawn as a line just inside the
    // edit's bottom, under its place.
    void PaintClippedBlanks() {
        // Only masked edits have blanks to draw.
        const auto* masked = dynamic_cast<const TMaskEdit*>(&edit_);
        if (!masked)
            return;
        const std::string shown = masked->GetEditText();
        RECT client{};
        GetClientRect(window_, &client);
        HDC dc = GetDC(window_);
        HGDIOBJ old = SelectObject(dc, font_);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        // The line is a sixteenth of the font height, at least 1 pixel: tmHeight 16 gives 1, 32
        // gives 2.
        const int thickness = std::max(1, static_cast<int>(metrics.tmHeight / 16));
        // The line sits one thickness below the baseline, kept inside the client. With ascent 13,
        // thickness 1 and client bottom 12: min(14, 11) = 11.
        const int y = std::min(static_cast<int>(metrics.tmAscent) + thickness,
                               static_cast<int>(client.bottom) - thickness);
        // Drawn only when the line still lies within one font line and the edit is lower than that
        // line, that is when the edit's own underscore is cut. For tmHeight 16 and client bottom
        // 12: y 11, 12 <= 16 and 12 < 16, so it is drawn.
        if (y + thickness <= metrics.tmHeight &&
            static_cast<int>(client.bottom) < metrics.tmHeight) {
            HBRUSH brush = CreateSolidBrush(ToColorRef(edit_.Font.GetColor()));
            for (int k = 0; k < static_cast<int>(shown.size()); ++k) {
                // A position is drawn only where the shown character is '_' and the model reports
                // it blank; a literal underscore is skipped.
                if (shown[static_cast<std::size_t>(k)] != '_' || !masked->IsBlank(k))
                    continue;
                // The low word holds the character's x in client coordinates. Read as a signed
                // short, it keeps a negative x for a character scrolled off the left.
                const LRESULT at = SendMessageA(window_, EM_POSFROMCHAR, static_cast<WPARAM>(k), 0);
                SIZE size{};
                GetTextExtentPoint32A(dc, "_", 1, &size);
                const int left = static_cast<short>(LOWORD(at));
                RECT line{left, y, left + size.cx, y + thickness};
                FillRect(dc, &line, brush);
            }
            // The brush is freed, then the font is restored and the DC released.
            DeleteObject(brush);
        }
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
    }

    // What the edit shows: a masked edit its literals and blanks.
    std::string Shown() const {
        if (const auto* masked = dynamic_cast<const TMaskEdit*>(&edit_))
            return masked->GetEditText();
        return edit_.GetText();
    }

    std::string WindowText() const {
        // The buffer has room for the terminator, then is cut to the count actually copied; a
        // failure (0) gives an empty string.
        const int n = GetWindowTextLengthA(window_);
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        const int got = GetWindowTextA(window_, text.data(), n + 1);
        text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
        return text;
    }

    void Show() {
        syncing_ = true;
        const std::string shown = Shown();
        // Text already the same is not set again, so the caret and scroll stay, and no EN_CHANGE
        // comes from it.
        if (WindowText() != shown)
            SetWindowTextA(window_, shown.c_str());
        const int caret = edit_.GetSelStart();
        // Start and end are both the model's SelStart, so any range selected in the window
        // collapses to a caret.
        SendMessageA(window_, EM_SETSEL, static_cast<WPARAM>(caret), caret);
        syncing_ = false;
    }

    // A text put into the window from outside (a paste, WM_SETTEXT) goes through the model.
    void TakeText() {
        const std::string text = WindowText();
        // The model is written only when the window differs from what it shows. Show always runs,
        // so the window ends with the model's result, e.g. a masked edit's literals put back.
        if (text != Shown())
            Guard(&edit_, [&] { edit_.SetText(text); });
        Show();
    }

    void TakeCaret() {
        DWORD start = 0;
        // The start goes into start through the WPARAM pointer; the end is not asked for. The
        // model changes only when the start differs.
        SendMessageA(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        if (static_cast<int>(start) != edit_.GetSelStart())
            Guard(&edit_, [&] { edit_.SetSelStart(static_cast<int>(start)); });
    }

    TCustomEdit& edit_;
    bool syncing_ = false;
};

} // namespace

std::unique_ptr<Widget> MakeWidget(TWinControl& control, Widget& parent) {
    // The casts are tried in order: edits, lists, panels, then the standard and common-control
    // factories. The last of these returns null for a control none of them knows.
    if (auto* edit = dynamic_cast<TCustomEdit*>(&control))
        return std::make_unique<EditWidget>(*edit, parent);
    if (auto* list = dynamic_cast<TListBox*>(&control))
        return std::make_unique<ListWidget>(*list, parent);
    if (auto* panel = dynamic_cast<TPanel*>(&control))
        return std::make_unique<PanelWidget>(*panel, parent);
    if (auto widget = MakeStdWidget(control, parent))
        return widget;
    return MakeComCtrlWidget(control, parent);
}

} // namespace toolkit_detail::win
