// A grid's rows dragged with the real mouse, and a combo box's key filter, on real windows: the
// press, the move and the release reach the model, which moves the row; a key the filter
// changes or drops is typed changed or not at all.
#include <presentation_support.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using wine_test::Pump;

namespace {

// Builds a borderless form with a 2 by 5 string grid that allows row moving, and writes "title",
// "a", "b", "c", "d" down column 0 so that a move shows as a reordered column. Each OnRowMoved is
// recorded as "from>to".
struct GridFixture {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TStringGrid* grid = nullptr;
    // One entry per OnRowMoved call, such as "1>3"; its size counts the moves made.
    std::vector<std::string> moves;

    GridFixture() {
        form->BorderStyle = bsNone;
        form->SetBounds(40, 40, 420, 200);
        grid = new TStringGrid(form.get());
        grid->Name = "stgCommand";
        grid->Parent = form.get();
        grid->SetBounds(0, 0, 400, 180);
        grid->SetColCount(2);
        grid->SetRowCount(5);
        // goRowMoving is what lets a drag reorder the rows; without it the drags below would only
        // select.
        grid->Options << goRowSelect << goRowMoving;
        const char* names[] = {"title", "a", "b", "c", "d"};
        for (int r = 0; r < 5; ++r)
            grid->Cells(0, r) = names[r];
        grid->OnRowMoved = [this](TObject*, int from, int to) {
            moves.push_back(std::to_string(from) + ">" + std::to_string(to));
        };
        // The form is shown and its pending messages handled before any test looks up the grid's
        // window or its cell rectangles.
        form->Show();
        Pump();
    }
    // Reads column 0 top to bottom; after row 1 moves to row 3 it reads title, b, c, a, d.
    std::vector<std::string> Column0() const {
        std::vector<std::string> col;
        for (int r = 0; r < grid->RowCount; ++r)
            col.push_back(grid->Cells(0, r));
        return col;
    }
    // The grid's native child window of the form, looked up by class name; nullptr if there is
    // none, which each test asserts against.
    HWND Window() const { return wine_test::ChildOf(form->Handle(), "TStringGrid"); }
    // Centre of the row's column-0 cell in grid client coordinates; for example, a cell from left
    // 0 to right 64 and top 18 to bottom 36 gives (32, 27).
    POINT Middle(int row) const {
        const RECT r = grid->CellRect(0, row);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

// Drives the drag by sending messages straight to the grid's window, without the system input
// queue.
TEST(GridRowDragging, PressMoveAndReleaseMessagesMoveTheRow) {
    GridFixture f;
    HWND window = f.Window();
    ASSERT_NE(window, nullptr);
    const POINT from = f.Middle(1);
    const POINT to = f.Middle(3);
    // The press on row 1 starts the drag. The grid must capture the mouse so the later move and
    // release reach it wherever they land.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    EXPECT_EQ(GetCapture(), window) << "the grid keeps the mouse while the button is down";
    // The move to row 3's centre and the release there end the drag with from 1 and to 3. Rows 2
    // and 3 shift up by one, so "a" ends up after "c".
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    // Handles anything the release posted before the model is checked.
    Pump();
    EXPECT_EQ(f.Column0(), (std::vector<std::string>{"title", "b", "c", "a", "d"}));
    EXPECT_EQ(f.moves, std::vector<std::string>{"1>3"});
    // The selection follows the moved row to its new index.
    EXPECT_EQ(f.grid->Row, 3);
    // The release gives the capture back.
    EXPECT_NE(GetCapture(), window);
    // A click moves nothing.
    const POINT other = f.Middle(2);
    // A press and release on row 2 with no move between them: OnRowMoved is not called, so moves
    // keeps its single entry.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(other.x, other.y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(other.x, other.y));
    EXPECT_EQ(f.moves.size(), 1u);
}

// Moves the system cursor and synthesizes button input, so the messages pass through the system's
// hit testing and capture as a user's would.
TEST(GridRowDragging, TheRealMouseDragsARow) {
    GridFixture f;
    HWND window = f.Window();
    ASSERT_NE(window, nullptr);
    // The form is brought to the front so that the cursor positions below fall on its grid and not
    // on another window.
    SetForegroundWindow(f.form->Handle());
    Pump();
    POINT from = f.Middle(4);
    POINT to = f.Middle(1);
    // SetCursorPos takes screen coordinates, while Middle gives grid client ones.
    ClientToScreen(window, &from);
    ClientToScreen(window, &to);
    SetCursorPos(from.x, from.y);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump();
    // Four steps from row 4's centre up to row 1's. From y 90 to y 18, for example, the cursor
    // stops at 72, 54, 36 and 18.
    for (int step = 1; step <= 4; ++step) {
        SetCursorPos(from.x, from.y + (to.y - from.y) * step / 4);
        // A relative move of zero produces a mouse-move input at the position just set.
        mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        // Handles each step's messages before the next step is taken.
        Pump(20);
    }
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump(100);
    // "d" goes from row 4 to row 1, and rows 1 to 3 each shift down by one.
    EXPECT_EQ(f.Column0(), (std::vector<std::string>{"title", "d", "a", "b", "c"}));
    EXPECT_EQ(f.moves, std::vector<std::string>{"4>1"});
}

// Starts the combo as a drop-down list, switches it to a drop-down while the form is shown so that
// it gets an edit part, and types into that edit part through WM_CHAR.
TEST(ComboBoxKeyFilter, AKeyTheFilterChangesOrDropsIsTypedChangedOrNotAtAll) {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(40, 40, 300, 100);
    auto* combo = new TComboBox(form.get());
    combo->Name = "cmbParam1";
    combo->Parent = form.get();
    combo->SetBounds(10, 10, 200, 21);
    combo->Style = csDropDownList;
    combo->Tag = 1;
    // What the command wizard's numeric fields do: digits, a point for a comma, one minus first.
    combo->OnKeyPress = [combo](TObject*, char& key) {
        // Text is read before the key is applied, so it holds what the field had before this key.
        // A minus is dropped once any character is present.
        const std::string text = combo->Text;
        // The comma is turned into a point before the check that follows, so it passes as a point.
        if (key == ',')
            key = '.';
        if ((key < '0' || key > '9') && key != '.' && key != '-' && key != '\b')
            key = 0;
        if (key == '-' && !text.empty())
            key = 0;
    };
    form->Show();
    Pump();
    // A list becomes an edit field while the form is shown.
    combo->Style = csDropDown;
    // "-1.27" is exactly 5 characters, so the expected text fits within the limit.
    combo->MaxLength = 5;
    Pump();
    // The native combo window is looked up under either spelling of its class name.
    HWND window = wine_test::ChildOf(form->Handle(), "ComboBox");
    if (!window)
        window = wine_test::ChildOf(form->Handle(), "COMBOBOX");
    ASSERT_NE(window, nullptr);
    // The edit part is the combo's first child window; the keys go to it.
    HWND edit = GetWindow(window, GW_CHILD);
    ASSERT_NE(edit, nullptr) << "the edit part after the change of style";
    // Trace: "-" is kept because the field is empty, "1" is kept, "a" is dropped, "," becomes ".",
    // "5" is kept, "-" is dropped because the field holds text, "x" is dropped, backspace removes
    // the 5, then "2" and "7" are kept, giving "-1.27". The cast to unsigned char keeps bytes
    // above 127 from sign-extending into WPARAM.
    for (char c : std::string("-1a,5-x\b27"))
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    EXPECT_EQ(combo->Text(), "-1.27");
    // Reads the native window's text as well, so both the model and the screen are checked against
    // "-1.27".
    char shown[32] = {};
    GetWindowTextA(window, shown, sizeof shown);
    EXPECT_STREQ(shown, "-1.27");
}

} // namespace
