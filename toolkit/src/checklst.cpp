// The check-list box.
#include "toolkit/checklst.h"

#include "internal.h"

namespace {

// The box before each item, in pixels.
constexpr int kCheckWidth = 16;

} // namespace

// The constructor chains onto whatever OnChange handler Items already has, so that reaction still
// runs first. After it, checks_ is kept the same length as Items, and new slots start unchecked.
// The resize only pads or trims at the end, so a check mark belongs to an index, not to a line.
// When a line is inserted in the middle, the marks below it stay where they were.
TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {
    auto listChanged = Items.OnChange;
    Items.OnChange = [this, listChanged](TObject* sender) {
        if (listChanged)
            listChanged(sender);
        checks_.resize(static_cast<std::size_t>(Items.Count()), false);
        if (Items.Count() == 0)
            checks_.clear();
    };
}

// Reads as unchecked instead of throwing for an index out of range, or one past checks_ when it
// has fallen behind Items.
bool TCheckListBox::Checked(int index) const {
    if (index < 0 || index >= Items.Count() || static_cast<std::size_t>(index) >= checks_.size())
        return false;
    return checks_[static_cast<std::size_t>(index)];
}

void TCheckListBox::SetChecked(int index, bool checked) {
    if (index < 0 || index >= Items.Count())
        return;
    // Grows checks_ before the write in case Items grew without the OnChange hook running.
    if (checks_.size() < static_cast<std::size_t>(Items.Count()))
        checks_.resize(static_cast<std::size_t>(Items.Count()), false);
    checks_[static_cast<std::size_t>(index)] = checked;
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Look);
}

// With Columns <= 0 there is one column, and rows are not limited by Height. Example: Height 100
// and ItemHeight 16 give 6 rows, and Width 300 with Columns 3 gives 100-pixel columns. A click at
// (150, 40) is column 1, row 2, so the index is 1*6+2 = 8, or -1 if there are fewer than 9 items.
int TCheckListBox::ItemAt(int x, int y) const {
    if (ItemHeight <= 0 || x < 0 || y < 0)
        return -1;
    const int row = y / ItemHeight;
    if (Columns <= 0)
        return row < Items.Count() ? row : -1;
    // Items run down each column, then on in the next one.
    const int rows = Height / ItemHeight > 0 ? Height / ItemHeight : 1;
    const int columnWidth = Width / Columns > 0 ? Width / Columns : 1;
    const int column = x / columnWidth;
    if (column >= Columns || row >= rows)
        return -1;
    const int index = column * rows + row;
    return index < Items.Count() ? index : -1;
}

// Gives x relative to the left edge of its column, so the check-box hit test works in every
// column. For example, x 150 with 100-pixel columns gives 50.
int TCheckListBox::CellX(int x) const {
    if (Columns <= 0)
        return x;
    const int columnWidth = Width / Columns > 0 ? Width / Columns : 1;
    return x % columnWidth;
}

// Ignores the call when there is no item (-1) or the box is disabled. OnClickCheck fires only
// after the new state is stored and a repaint is asked for.
void TCheckListBox::ToggleByUser(int index) {
    if (index < 0 || !Enabled)
        return;
    SetChecked(index, !Checked(index));
    if (OnClickCheck)
        OnClickCheck(this);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const int index = ItemAt(x, y);
    // A left click on an item selects it, and it flips the check only when it lands inside the
    // first kCheckWidth pixels of that item's cell.
    if (button == mbLeft && index >= 0) {
        ItemIndex = index;
        if (CellX(x) < kCheckWidth)
            ToggleByUser(index);
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TCheckListBox::DoKeyPress(char& key) {
    // Space toggles the focused item before the list box gets the key.
    if (key == ' ')
        ToggleByUser(ItemIndex);
    TListBox::DoKeyPress(key);
}

const char* TCheckListBox::ClassName() const {
    return "TCheckListBox";
}
