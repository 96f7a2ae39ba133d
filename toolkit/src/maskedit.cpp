// The masked edit: mask parsing, filling positions from a text, and overwrite typing.
#include "toolkit/mask.h"

#include "internal.h"

namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Latin letters and the letters of code page 1251.
bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

bool IsInputKind(char c) {
    switch (c) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
        return true;
    default:
        return false;
    }
}

} // namespace

// The masked edit starts with no mask; Masked(), whose body is not shown here, decides which of
// the masked or inherited paths each method below takes.
TMaskEdit::TMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

// Kinds '0' and '9' take digits only, and '#' takes digits or a sign; 'L'/'l' take letters and
// 'A'/'a' take letters or digits; 'C', 'c' and any other kind take every byte from 32 up,
// including bytes above 127.
bool TMaskEdit::Accepts(char kind, char ch) const {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (kind) {
    case '0':
    case '9':
        return IsDigit(c);
    case '#':
        return IsDigit(c) || c == '+' || c == '-';
    case 'L':
    case 'l':
        return IsLetter(c);
    case 'A':
    case 'a':
        return IsLetter(c) || IsDigit(c);
    default:
        return c >= 32;
    }
}

// The old slots, cells, blank and text are saved first so that characters already typed can carry
// over into the new mask.
void TMaskEdit::SetEditMask(std::string v) {
    const std::vector<Slot> oldSlots = slots_;
    const std::string oldCells = cells_;
    const char oldBlank = blank_;
    const std::string oldText = GetText();

    mask_ = std::move(v);
    slots_.clear();
    keepLiterals_ = false;
    blank_ = '_';
    std::size_t i = 0;
    // Only the first field, up to ';', makes slots: '\' makes the next character a literal, '!',
    // '>' and '<' make no slot, and input kinds make input slots; e.g. "(999)" gives a literal
    // '(', three digit inputs and a literal ')'.
    for (; i < mask_.size(); ++i) {
        const char c = mask_[i];
        if (c == ';')
            break;
        // A '\' as the mask's last character has nothing to escape and falls through to become a
        // literal backslash itself.
        if (c == '\\' && i + 1 < mask_.size()) {
            slots_.push_back(Slot{0, mask_[++i]});
        } else if (c == '!' || c == '>' || c == '<') {
            continue;
        } else if (IsInputKind(c)) {
            slots_.push_back(Slot{c, 0});
        } else {
            slots_.push_back(Slot{0, c});
        }
    }
    // The second field's first character sets the literal flag ('0' clears it, anything else sets
    // it, empty leaves it false); the third field's first character is the blank, e.g. "000;1;*"
    // keeps literals and blanks with '*'.
    if (i < mask_.size()) { // the literal flag
        ++i;
        if (i < mask_.size() && mask_[i] != ';')
            keepLiterals_ = mask_[i] != '0';
        while (i < mask_.size() && mask_[i] != ';')
            ++i;
        if (i + 1 < mask_.size())
            blank_ = mask_[i + 1];
    }

    cells_.clear();
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const Slot& s = slots_[k];
        char cell = s.kind ? blank_ : s.literal;
        // A cell keeps its old character only where the same position was already a filled input
        // and the character passes the new kind; e.g. "12" under "99" becomes two blanks under
        // "LL".
        if (s.kind && k < oldSlots.size() && oldSlots[k].kind && oldCells[k] != oldBlank &&
            Accepts(s.kind, oldCells[k]))
            cell = oldCells[k];
        cells_.push_back(cell);
    }
    // When the edit is no longer masked, the text as the old mask read it becomes the plain text.
    if (!Masked())
        text_ = oldText;
    Commit();
    // The caret is pulled back inside the new number of positions.
    selStart_ = std::min(selStart_, CaretLimit());
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Selection);
}

// Unlike GetText, this is the cells as shown: literals always included, empty inputs as the blank
// character.
std::string TMaskEdit::GetEditText() const {
    return Masked() ? cells_ : text_;
}

// Out of range, literal positions and an unmasked edit all count as not blank.
bool TMaskEdit::IsBlank(int position) const {
    if (!Masked() || position < 0 || position >= static_cast<int>(slots_.size()))
        return false;
    const auto k = static_cast<std::size_t>(position);
    return slots_[k].kind != 0 && cells_[k] == blank_;
}

// Empty inputs read as spaces, and literals only appear when the flag keeps them; e.g. mask
// "99-99;0;_" with cells "1_-34" reads "1 34", and with flag 1 reads "1 -34".
std::string TMaskEdit::GetText() const {
    if (!Masked())
        return text_;
    std::string t;
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        if (!slots_[k].kind) {
            if (keepLiterals_)
                t.push_back(slots_[k].literal);
        } else {
            t.push_back(cells_[k] == blank_ ? ' ' : cells_[k]);
        }
    }
    return t;
}

// The text is walked alongside the slots: a literal slot consumes a character only when it
// matches, so "12-34" and "1234" both fill mask "99-99" with 1, 2, 3, 4.
void TMaskEdit::SetText(std::string v) {
    if (!Masked()) {
        TCustomEdit::SetText(std::move(v));
        return;
    }
    std::size_t i = 0;
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const Slot& s = slots_[k];
        if (!s.kind) {
            if (i < v.size() && v[i] == s.literal)
                ++i;
            continue;
        }
        char cell = blank_;
        if (i < v.size()) {
            const char c = v[i++];
            // A character that is a space, the blank or not accepted still uses up its position
            // and leaves that cell empty.
            if (c != ' ' && c != blank_ && Accepts(s.kind, c))
                cell = c;
        }
        cells_[k] = cell;
    }
    Commit();
    selStart_ = 0;
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Selection);
}

int TMaskEdit::CaretLimit() const {
    return Masked() ? static_cast<int>(slots_.size()) : static_cast<int>(text_.size());
}

// Returns -1 when no input slot lies at or after from.
int TMaskEdit::NextInput(int from) const {
    for (int k = from; k < static_cast<int>(slots_.size()); ++k)
        if (slots_[static_cast<std::size_t>(k)].kind)
            return k;
    return -1;
}

void TMaskEdit::Commit() {
    StoreText(GetText());
    // What the edit shows may change while Text stays (a literal or a blank).
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Text);
}

// With a mask, the arrows, Home and End move the caret over every position, literals included;
// Delete empties only an input slot under the caret and leaves the caret where it is.
void TMaskEdit::DoKeyDown(WORD& key, TShiftState shift) {
    if (!Masked()) {
        TCustomEdit::DoKeyDown(key, shift);
        return;
    }
    const int n = static_cast<int>(slots_.size());
    switch (key) {
    case VK_LEFT:
        selStart_ = std::max(0, selStart_ - 1);
        break;
    case VK_RIGHT:
        selStart_ = std::min(n, selStart_ + 1);
        break;
    case 0x24: // Home
        selStart_ = 0;
        break;
    case 0x23: // End
        selStart_ = n;
        break;
    case VK_DELETE:
        if (!ReadOnly && selStart_ < n && slots_[static_cast<std::size_t>(selStart_)].kind) {
            cells_[static_cast<std::size_t>(selStart_)] = blank_;
            Commit();
        }
        break;
    default:
        break;
    }
}

// Backspace empties the nearest input slot left of the caret and moves the caret onto it; other
// control characters are ignored, and a read-only edit ignores every key.
void TMaskEdit::DoKeyPress(char& key) {
    if (!Masked()) {
        TCustomEdit::DoKeyPress(key);
        return;
    }
    if (ReadOnly)
        return;
    const unsigned char c = static_cast<unsigned char>(key);
    const int n = static_cast<int>(slots_.size());
    if (c == 8) {
        for (int k = std::min(selStart_, n) - 1; k >= 0; --k) {
            if (slots_[static_cast<std::size_t>(k)].kind) {
                cells_[static_cast<std::size_t>(k)] = blank_;
                selStart_ = k;
                Commit();
                return;
            }
        }
        return;
    }
    if (c < 32)
        return;
    // A printable key goes to the first input slot at or after the caret, skipping literals; a key
    // that slot rejects changes nothing.
    const int pos = NextInput(selStart_);
    if (pos < 0 || !Accepts(slots_[static_cast<std::size_t>(pos)].kind, key))
        return;
    cells_[static_cast<std::size_t>(pos)] = key;
    selStart_ = pos + 1;
    // The caret then skips the literals that follow; e.g. with "99-99" and the caret on '-',
    // typing '5' fills position 3 and leaves the caret at 4.
    while (selStart_ < n && !slots_[static_cast<std::size_t>(selStart_)].kind)
        ++selStart_;
    Commit();
}

const char* TMaskEdit::ClassName() const {
    return "TMaskEdit";
}
