// The step that the command wizard's fields describe, as rows of the command grid in the form the
// saver stores and the step interpreter reads.
#include "step_encoding.h"

#include "command_steps.h"
#include "records.h"
#include "runtime_state.h"

#include <cp1251.h>

#include <initializer_list>
#include <vector>

std::string IntToText(std::int32_t value) {
    return std::to_string(value);
}

// An empty display text is recognised by its first character alone.
std::string ShownName(const TKeyword& row) {
    return row.Text[0] != '\0' ? FieldText(row.Text) : FieldText(row.Keyword);
}

// Display texts are searched first, through TextToValue. Only rows whose display text is empty are
// then matched by keyword, so a keyword never wins over a row that has its own text.
std::int16_t ShownToValue(const TKeyword* list, int count, const std::string& shown) {
    // An empty text names no row, even where rows have no display text.
    if (shown.empty())
        return -1;
    const std::int16_t byText = TextToValue(list, count, shown);
    if (byText >= 0)
        return byText;
    for (int i = 0; i < count; ++i)
        if (list[i].Text[0] == '\0' && cp1251::EqualNoCase(FieldView(list[i].Keyword), shown))
            return list[i].Value;
    return -1;
}

namespace {

// A leading minus is skipped once. Every other character must be a digit, or the first point where
// decimals are allowed. Traced: "-" and "." have no digit and fail; "1." and ".5" pass with
// decimals; "--5" fails at the second minus.
bool IsNumberText(const std::string& text, bool decimals) {
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && decimals && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

bool IsWholeNumberText(const std::string& text) {
    return IsNumberText(text, false);
}

bool IsDecimalNumberText(const std::string& text) {
    return IsNumberText(text, true);
}

// This is the range 8 to 13 that EncodeStep turns into the button flags 2 to 64.
bool IsMouseButtonEvent(std::int16_t event) {
    return event >= 8 && event <= 13;
}

bool ChangebufTakesNoValue(const std::string& operation) {
    for (const char* op : {"Clear", "Txt = Txt + Int", "Txt = Int + Txt", "iBuf = iBuf + txtBuf"})
        if (operation == op)
            return true;
    return false;
}

TStepLists RuntimeStepLists() {
    return {Runtime.CMDTYPE, Runtime.VKEY, Runtime.MOUSEVENT, Runtime.RCMODE};
}

// The result starts with one row. cell writes into the last row with 1-based columns and newRow
// appends, so a step of several rows is written top to bottom.
std::vector<TStepRow> EncodeStep(const TStepFields& step, const TStepLists& lists) {
    std::vector<TStepRow> encoded(1);
    const auto cell = [&](int col, const std::string& text) { encoded.back()[col - 1] = text; };
    const auto newRow = [&] { encoded.emplace_back(); };
    const auto text = [&](int n) { return step.Params[n - 1]; };
    const auto index = [&] { return IntToText(step.Chosen); };
    const auto buffer = [&] { return std::string(step.TextBuffer ? "Txt" : "Int"); };

    const int type = step.Type;
    // Column 1 always holds the type's keyword; the switch only fills the parameters.
    cell(1, ValueToKeyword(lists.CmdType, CmdTypeCount, step.Type));
    switch (type) {
    case 0:  // runappl
    case 21: // intbuf=number
        cell(2, index());
        break;
    case 1: // show_txt
        cell(2, buffer());
        break;
    case 3: // setcurpos
        cell(2, text(1));
        cell(3, text(2));
        break;
    case 4: // sendmsg
        cell(2, text(1));
        cell(3, text(2));
        cell(4, text(3));
        break;
    case 5: // buf=sendmsg
    case 6: // sendmsg=buf
        cell(2, buffer());
        cell(3, text(1));
        cell(4, text(2));
        cell(5, text(3));
        break;
    case 7: { // keybevent: every key pressed in order, then released in reverse
        std::vector<std::string> codes;
        // The fields are read up to the first empty one, so a later field that still shows a key
        // is not encoded.
        for (int n = 1; n <= 4 && !text(n).empty(); ++n)
            codes.push_back(IntToText(ShownToValue(lists.VKey, VKeyCount, text(n))));
        // Traced for Ctrl, Alt, Del: codes 17, 18, 46 and rows 6. For i 0 to 2 they are pressed in
        // order with "0". For i 3 to 5, codes[5 - i] gives 46, 18, 17 with "2".
        const std::size_t rows = codes.size() * 2;
        for (std::size_t i = 0; i < rows; ++i) {
            const bool down = i < codes.size();
            cell(1, "keybevent");
            cell(2, down ? codes[i] : codes[rows - 1 - i]);
            cell(3, down ? "0" : "2");
            if (i + 1 < rows)
                newRow();
        }
        break;
    }
    case 8: { // mousevent
        // A name found in no row gives -1, which reaches the default case: flags 1 and no
        // movement.
        const std::int16_t e = ShownToValue(lists.MousEvent, MousEventCount, text(1));
        const bool button = IsMouseButtonEvent(e);
        // Button events ignore field 2, so a move value typed earlier is dropped.
        const std::int32_t v = button ? 0 : IntValue(text(2));
        std::int32_t flags = 1, dx = 0, dy = 0, wheel = 0;
        switch (e) {
        case 0:
            dy = -v;
            break;
        case 1:
            dy = v;
            break;
        case 2:
            dx = -v;
            break;
        case 3:
            dx = v;
            break;
        case 4:
            dx = -v;
            dy = -v;
            break;
        case 5:
            dx = v;
            dy = -v;
            break;
        case 6:
            dx = -v;
            dy = v;
            break;
        case 7:
            dx = v;
            dy = v;
            break;
        case 8:
            flags = 2;
            break;
        case 9:
            flags = 4;
            break;
        case 10:
            flags = 8;
            break;
        case 11:
            flags = 16;
            break;
        case 12:
            flags = 32;
            break;
        case 13:
            flags = 64;
            break;
        case 14:
            flags = 2048;
            // One wheel notch is 120 units: 2 typed gives 240 here and -240 for case 15.
            wheel = v * 120;
            break;
        case 15:
            flags = 2048;
            wheel = -v * 120;
            break;
        default:
            break;
        }
        cell(2, IntToText(flags));
        cell(3, IntToText(dx));
        cell(4, IntToText(dy));
        cell(5, IntToText(wheel));
        break;
    }
    case 9: { // changebuf
        const std::string op = text(1);
        cell(2, buffer());
        cell(3, op);
        // Operations that take no value leave column 4 empty, even if a value was typed before.
        if (!ChangebufTakesNoValue(op))
            cell(4, text(2));
        if (op == "Mid")
            cell(5, text(3));
        break;
    }
    case 11: // mode
        cell(2, IntToText(ShownToValue(lists.RcMode, RcModeCount, text(1))));
        break;
    case 15: // continue_if_condition
    case 16: // next_if_condition
        cell(2, buffer());
        cell(3, text(1));
        cell(4, text(2));
        break;
    case 17: // showfavorites, then the runappl that starts the chosen favourite
        cell(2, index());
        newRow();
        cell(1, "runappl");
        cell(2, index());
        break;
    case 19: // showruning, then the runappl that activates the chosen application
    case 23: // showplaylist, then the runappl that plays the chosen playlist
        // Only showplaylist records the chosen list index; both types are followed by a runappl of
        // -1.
        if (type == 23)
            cell(2, index());
        newRow();
        cell(1, "runappl");
        cell(2, "-1");
        break;
    case 22: // set_volume
        cell(2, text(1));
        // Only the first two choices of field 1 write field 2; Mute, in the tests, writes no value
        // even after one was typed.
        if (step.Chosen == 0 || step.Chosen == 1)
            cell(3, text(2));
        break;
    default: // the types without parameters
        break;
    }
    return encoded;
}
