// Labels, edit lines, list boxes and group boxes.
#include "toolkit/stdctrls.h"

#include "internal.h"

#include <algorithm>

namespace {

void Changed(TControl& control, toolkit_detail::Aspect what) {
    toolkit_detail::ControlChanged(control, what);
}

} // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    width_ = 65;
    height_ = 13;
}

// Label size follows AutoSize here, and the caption and font through their change hooks, all by
// way of Adjust.
void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    Adjust();
}

void TLabel::TextChanged() {
    Adjust();
}

void TLabel::FontChanged() {
    Adjust();
}

void TLabel::Adjust() {
    // An aligned or word-wrapping label keeps the size it has. Otherwise left and top stay, and
    // width and height follow the caption in the current font.
    if (!autoSize_ || WordWrap || GetAlign() != alNone)
        return;
    const std::string text = GetCaption();
    // As wide as it paints, so that a glyph whose ink passes its advance is not cut.
    SetBounds(left_, top_, toolkit_detail::PaintedWidth(Font, text),
              toolkit_detail::TextExtent(Font, text).height);
}

const char* TLabel::ClassName() const {
    return "TLabel";
}

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    width_ = 121;
    height_ = 21;
    color_ = clWindow;
    parentColor_ = false;
}

// Only a real change is stored. Equal text sends no Text notice and no OnChange.
void TCustomEdit::StoreText(const std::string& v) {
    if (v.compare(text_) == 0)
        return;
    text_ = v;
    Changed(*this, toolkit_detail::Aspect::Text);
    if (OnChange)
        OnChange(this);
}

// Unlike typing, setting the text puts the caret at 0 and sends a Selection notice even when the
// text did not change.
void TCustomEdit::SetText(std::string v) {
    StoreText(v);
    selStart_ = 0;
    Changed(*this, toolkit_detail::Aspect::Selection);
}

void TCustomEdit::SetSelStart(int v) {
    // Out-of-range values are pinned, so -5 gives 0 and a value past CaretLimit() gives
    // CaretLimit().
    selStart_ = std::clamp(v, 0, CaretLimit());
    Changed(*this, toolkit_detail::Aspect::Selection);
}

// The arrow keys, Home and End move the caret without a Selection notice and never past 0 or the
// text's length. Delete removes the byte after the caret, so "abc" with the caret at 1 becomes
// "ac" with the caret still at 1.
void TCustomEdit::DoKeyDown(WORD& key, TShiftState) {
    const int length = static_cast<int>(text_.size());
    switch (key) {
    case VK_LEFT:
        selStart_ = std::max(0, selStart_ - 1);
        break;
    case VK_RIGHT:
        selStart_ = std::min(length, selStart_ + 1);
        break;
    case 0x24: // Home
        selStart_ = 0;
        break;
    case 0x23: // End
        selStart_ = length;
        break;
    case VK_DELETE:
        if (!ReadOnly && selStart_ < length) {
            std::string t = text_;
            t.erase(static_cast<std::size_t>(selStart_), 1);
            StoreText(t);
        }
        break;
    default:
        break;
    }
}

// ReadOnly blocks every key. Code 8 removes the byte before the caret, other codes below 32 are
// ignored, and any other byte is inserted at the caret.
void TCustomEdit::DoKeyPress(char& key) {
    if (ReadOnly)
        return;
    const unsigned char c = static_cast<unsigned char>(key);
    if (c == 8) {
        if (selStart_ > 0) {
            std::string t = text_;
            t.erase(static_cast<std::size_t>(selStart_ - 1), 1);
            // The caret moves before StoreText, so an OnChange handler already sees it matching
            // the new text.
            --selStart_;
            StoreText(t);
        }
        return;
    }
    if (c < 32)
        return;
    // A MaxLength of 0 or less means no limit. With 3, "abc" takes no fourth byte.
    if (maxLength_ > 0 && static_cast<int>(text_.size()) >= maxLength_)
        return;
    std::string t = text_;
    t.insert(static_cast<std::size_t>(selStart_), 1, key);
    ++selStart_;
    StoreText(t);
}

const char* TCustomEdit::ClassName() const {
    return "TCustomEdit";
}

// ---- TListBox ----

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    width_ = 121;
    height_ = 97;
    color_ = clWindow;
    parentColor_ = false;
    // Both callbacks capture this. The destructor clears them, so later changes to Items no longer
    // reach this list box.
    Items.OnChanging = [this](TObject*) { ItemsChanging(); };
    Items.OnChange = [this](TObject*) { ItemsChanged(); };
}

TListBox::~TListBox() {
    Items.OnChanging = nullptr;
    Items.OnChange = nullptr;
}

// Remembers the selected item's text before Items changes, or "" when nothing is selected.
void TListBox::ItemsChanging() {
    selectedText_ = itemIndex_ >= 0 && itemIndex_ < Items.Count() ? Items[itemIndex_] : "";
}

void TListBox::ItemsChanged() {
    // The index survives only if it still names an item with the same text. For example, with item
    // 2 "c" selected, deleting item 0 moves "c" to 1, so index 2 is dropped to -1.
    if (itemIndex_ >= 0 && (itemIndex_ >= Items.Count() || Items[itemIndex_] != selectedText_))
        itemIndex_ = -1;
    Changed(*this, toolkit_detail::Aspect::Items);
}

void TListBox::SetItemIndex(int v) {
    // Any index outside 0..Count-1 clears the selection.
    itemIndex_ = v >= 0 && v < Items.Count() ? v : -1;
    Changed(*this, toolkit_detail::Aspect::Selection);
}

int TListBox::TopIndex() const {
    return toolkit_detail::ListTopIndex(*this);
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && ItemHeight > 0 && y >= 0) {
        // With TopIndex 5 and ItemHeight 13, y 30 hits item 5 + 30/13 = 7. A click below the last
        // item keeps the old selection.
        const int index = TopIndex() + y / ItemHeight;
        if (index < Items.Count()) {
            itemIndex_ = index;
            Changed(*this, toolkit_detail::Aspect::Selection);
        }
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TListBox::DoKeyDown(WORD& key, TShiftState) {
    const int count = Items.Count();
    if (count == 0)
        return;
    // A page is the number of whole items in the client height, at least 1. Page keys move page-1
    // items, so a client height of 100 with ItemHeight 13 gives 7 and moves 6.
    const int page = ItemHeight > 0 ? std::max(1, GetClientHeight() / ItemHeight) : 1;
    int target = itemIndex_;
    switch (key) {
    case VK_UP:
        // With nothing selected, the arrow and page keys select item 0.
        target = itemIndex_ < 0 ? 0 : itemIndex_ - 1;
        break;
    case VK_DOWN:
        target = itemIndex_ < 0 ? 0 : itemIndex_ + 1;
        break;
    case 0x24: // Home
        target = 0;
        break;
    case 0x23: // End
        target = count - 1;
        break;
    case 0x21: // Page Up
        target = itemIndex_ < 0 ? 0 : itemIndex_ - (page - 1);
        break;
    case 0x22: // Page Down
        target = itemIndex_ < 0 ? 0 : itemIndex_ + (page - 1);
        break;
    default:
        return;
    }
    // Targets past either end are pinned to the list. Only a real move notifies and calls Click.
    target = std::clamp(target, 0, count - 1);
    if (target == itemIndex_)
        return;
    itemIndex_ = target;
    Changed(*this, toolkit_detail::Aspect::Selection);
    Click();
}

const char* TListBox::ClassName() const {
    return "TListBox";
}

const char* TEdit::ClassName() const {
    return "TEdit";
}

// ---- TGroupBox ----

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
    width_ = 185;
    height_ = 105;
}

RECT TGroupBox::AlignArea() const {
    // The frame and the caption's line.
    RECT r{2, 15, GetClientWidth() - 2, GetClientHeight() - 2};
    // A client area too small for the frame collapses to an empty rectangle. At width 3, right is
    // pinned to left = 2.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

const char* TGroupBox::ClassName() const {
    return "TGroupBox";
}
