// Combo boxes: an edit line or a fixed list, with the items the user chooses from.
#include "toolkit/stdctrls.h"

#include "internal.h"

#include <cp1251.h>

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    width_ = 145;
    height_ = 21;
    color_ = clWindow;
    parentColor_ = false;
    // Both hooks capture this; the destructor clears them so that nothing touching Items later
    // calls back into a dead combo box.
    Items.OnChanging = [this](TObject*) { ItemsChanging(); };
    Items.OnChange = [this](TObject*) { ItemsChanged(); };
}

TComboBox::~TComboBox() {
    Items.OnChanging = nullptr;
    Items.OnChange = nullptr;
}

void TComboBox::ItemsChanging() {
    // Remembers the selected line's text before Items changes, so ItemsChanged can tell whether
    // the same line is still at that index.
    selectedText_ = itemIndex_ >= 0 && itemIndex_ < Items.Count() ? Items[itemIndex_] : "";
}

void TComboBox::ItemsChanged() {
    // The selection is dropped if its line is gone or a different line now sits at that index.
    // Example: with items a, b, c and index 1 ("b"), inserting "x" at 0 puts "a" at index 1, so
    // the index becomes -1 rather than following "b". Only the drop-down-list style clears the
    // text, because there the text must be an item.
    if (itemIndex_ >= 0 && (itemIndex_ >= Items.Count() || Items[itemIndex_] != selectedText_)) {
        itemIndex_ = -1;
        if (style_ == csDropDownList)
            text_.clear();
    }
    Changed(toolkit_detail::Aspect::Items);
}

void TComboBox::Changed(toolkit_detail::Aspect what) {
    toolkit_detail::ControlChanged(*this, what);
}

void TComboBox::SetItemIndex(int v) {
    // An out-of-range value becomes -1 and empties the text.
    itemIndex_ = v >= 0 && v < Items.Count() ? v : -1;
    text_ = itemIndex_ >= 0 ? Items[itemIndex_] : std::string();
    Changed(toolkit_detail::Aspect::Selection);
}

void TComboBox::SetText(std::string v) {
    // In drop-down-list style, only text matching an item without regard to case is accepted, and
    // it selects that item. Any other text is dropped with no repaint.
    if (style_ == csDropDownList) {
        for (int i = 0; i < Items.Count(); ++i)
            if (cp1251::EqualNoCase(Items[i], v)) {
                SetItemIndex(i);
                return;
            }
        return;
    }
    // In the edit styles the text is kept as given, and the index goes to the first item equal to
    // it with case counting, or -1.
    text_ = std::move(v);
    itemIndex_ = -1;
    for (int i = 0; i < Items.Count(); ++i)
        if (Items[i] == text_) {
            itemIndex_ = i;
            break;
        }
    Changed(toolkit_detail::Aspect::Selection);
}

void TComboBox::SetStyle(TComboBoxStyle v) {
    if (v == style_)
        return;
    style_ = v;
    // Switching to drop-down-list style makes the text the selected item, or empty.
    if (style_ == csDropDownList)
        text_ = itemIndex_ >= 0 ? Items[itemIndex_] : std::string();
    Changed(toolkit_detail::Aspect::Style);
}

void TComboBox::Click() {
    // A click on the box itself only drops the list down.
}

void TComboBox::PickItem(int index) {
    // The user path: OnClick then OnChange fire, unlike SetItemIndex. A disabled box or an invalid
    // index is ignored.
    if (!GetEnabled() || index < 0 || index >= Items.Count())
        return;
    SetItemIndex(index);
    if (OnClick)
        OnClick(this);
    if (OnChange)
        OnChange(this);
}

void TComboBox::TypeText(const std::string& text) {
    // OnChange fires only when the text really differs.
    if (text == text_)
        return;
    SetText(text);
    if (OnChange)
        OnChange(this);
}

void TComboBox::SetDroppedDown(bool v) {
    if (v == droppedDown_)
        return;
    droppedDown_ = v;
    // Records the selection at the moment the list opens or closes, so Escape can go back to it.
    droppedIndex_ = itemIndex_;
    Changed(toolkit_detail::Aspect::Look);
}

void TComboBox::DoKeyDown(WORD& key, TShiftState) {
    // Enter and Escape close an open list. Escape returns to the item selected when the list
    // opened, while Enter keeps what the arrows picked. The key is zeroed as handled.
    if (droppedDown_ && (key == VK_RETURN || key == VK_ESCAPE)) {
        const int opened = droppedIndex_;
        SetDroppedDown(false);
        if (key == VK_ESCAPE && opened != itemIndex_) {
            if (opened >= 0)
                PickItem(opened);
            else
                SetItemIndex(-1);
        }
        key = 0;
        return;
    }
    if (Items.Count() == 0 || (key != VK_UP && key != VK_DOWN))
        return;
    // With no selection, either arrow picks item 0. Up from 0 gives -1 and Down from the last
    // gives Count(), and the check below rejects both.
    const int target = key == VK_UP ? (itemIndex_ < 0 ? 0 : itemIndex_ - 1)
                                    : (itemIndex_ < 0 ? 0 : itemIndex_ + 1);
    if (target == itemIndex_ || target < 0 || target >= Items.Count())
        return;
    PickItem(target);
}

void TComboBox::DoKeyPress(char& key) {
    const unsigned char c = static_cast<unsigned char>(key);
    // In drop-down-list style, a printable key jumps to the next item whose first character
    // matches it without regard to case, searching round from after the current one. Example:
    // Apple, Banana, Avocado with index 0 and 'a' tries 1 (Banana), then 2 (Avocado), and picks 2.
    // With no items the loop does not run, so there is no modulo by zero.
    if (style_ == csDropDownList) {
        if (c < 32)
            return;
        const int count = Items.Count();
        for (int step = 1; step <= count; ++step) {
            const int i = ((itemIndex_ < 0 ? -1 : itemIndex_) + step) % count;
            const std::string& item = Items[i];
            if (!item.empty() && cp1251::EqualNoCase(item.substr(0, 1), std::string(1, key))) {
                if (i != itemIndex_)
                    PickItem(i);
                return;
            }
        }
        return;
    }
    // Backspace (8) drops the last byte of the text.
    if (c == 8) {
        if (!text_.empty())
            TypeText(text_.substr(0, text_.size() - 1));
        return;
    }
    // Other control characters are ignored, and a positive maxLength_ caps the text length.
    if (c < 32 || (maxLength_ > 0 && static_cast<int>(text_.size()) >= maxLength_))
        return;
    TypeText(text_ + key);
}

const char* TComboBox::ClassName() const {
    return "TComboBox";
}
