// Enter and Esc under Wine, typed for real: a control that takes them keeps them from the form's
// default and cancel buttons, as Windows' dialog manager has it.
#include <presentation_support.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using wine_test::Pump;

namespace {

// The event with no flags goes to p before the presses, then `times` down/up pairs follow, so
// times = 2 is a double click. The pump afterwards lets the resulting messages reach the controls
// before the caller checks any state.
void ClickAt(POINT p, int times = 1) {
    wine_test::SendMouse(0, p);
    for (int i = 0; i < times; ++i) {
        wine_test::SendMouse(MOUSEEVENTF_LEFTDOWN, p);
        wine_test::SendMouse(MOUSEEVENTF_LEFTUP, p);
    }
    Pump(300);
}

// Each key is followed by a pump, so the next check sees the control's reaction to that key and
// not an earlier state.
void Key(WORD key) {
    wine_test::SendKey(key);
    Pump(200);
}

// Builds a borderless stay-on-top form with a drop-down-list combo of three items, an editable
// string grid, a Default button and a Cancel button. seen records grid edit commits and button
// clicks in the order they happen, and the tests compare against it.
struct Fixture {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TComboBox* combo = nullptr;
    TStringGrid* grid = nullptr;
    std::vector<std::string> seen;

    Fixture() {
        form->BorderStyle = bsNone;
        form->FormStyle = fsStayOnTop;
        form->SetBounds(150, 150, 400, 260);
        combo = new TComboBox(form.get());
        combo->Parent = form.get();
        combo->Style = csDropDownList;
        combo->SetBounds(10, 10, 150, 21);
        combo->Items.SetText("System\r\nWinamp\r\nPlayer\r\n");
        combo->ItemIndex = 0;
        grid = new TStringGrid(form.get());
        grid->Parent = form.get();
        grid->SetBounds(10, 120, 300, 100);
        grid->Options << goEditing;
        grid->OnSetEditText = [this](TObject*, int, int, const std::string& text) {
            seen.push_back("edit " + text);
        };
        // The first pass makes the Default button at x 200 and the second makes the Cancel button
        // at x 290. Both log into seen, so a test can tell which key reached which button.
        for (bool isDefault : {true, false}) {
            auto* button = new TButton(form.get());
            button->Parent = form.get();
            button->SetBounds(isDefault ? 200 : 290, 10, 80, 25);
            (isDefault ? button->Default : button->Cancel) = true;
            button->OnClick = [this, isDefault](TObject*) {
                seen.push_back(isDefault ? "ok" : "cancel");
            };
        }
        form->Show();
        // Typed keys go to the foreground window, so the form is brought forward before any test
        // types.
        SetForegroundWindow(form->Handle());
        Pump();
    }

    // Dropped asks the native combo window itself, not the DroppedDown property, so the test can
    // compare the two.
    HWND ComboWindow() const { return wine_test::ChildOf(form->Handle(), "COMBOBOX"); }
    bool Dropped() const { return SendMessageA(ComboWindow(), CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // Mouse events need screen coordinates. For example, (80, 20) lands inside the combo, which
    // spans x 10..160 and y 10..31 of the form.
    POINT OnForm(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(form->Handle(), &p);
        return p;
    }
};

TEST(DialogKeys, EnterAndEscCloseADroppedDownListAndPressNoButton) {
    Fixture f;
    ClickAt(f.OnForm(80, 20));
    ASSERT_TRUE(f.Dropped());
    EXPECT_TRUE(f.combo->DroppedDown);
    // Down moves the highlight from item 0 to item 1, and Enter then confirms it, which gives the
    // expected ItemIndex of 1.
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(f.Dropped()) << "Enter closes the list";
    EXPECT_FALSE(f.combo->DroppedDown);
    EXPECT_EQ(f.combo->ItemIndex, 1) << "and keeps the choice";

    ClickAt(f.OnForm(80, 20));
    ASSERT_TRUE(f.Dropped());
    // This opening starts on item 1, so Down highlights item 2, and Esc must fall back to 1.
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    EXPECT_FALSE(f.Dropped()) << "Esc closes the list";
    EXPECT_EQ(f.combo->ItemIndex, 1) << "and restores the item it was opened on";
    EXPECT_EQ(SendMessageA(f.ComboWindow(), CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(f.seen.empty()) << "no button was pressed";

    // Closed, the keys are the buttons'.
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    EXPECT_EQ(f.seen, (std::vector<std::string>{"ok", "cancel"}));
}

TEST(DialogKeys, EnterAndEscEndTheGridsEditAndPressNoButton) {
    Fixture f;
    // CellRect is in the grid's client coordinates, so the midpoint is mapped through the grid
    // window rather than the form.
    const RECT cell = f.grid->CellRect(1, 1);
    POINT middle{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    HWND gridWindow = wine_test::ChildOf(f.form->Handle(), "TStringGrid");
    ClientToScreen(gridWindow, &middle);
    ClickAt(middle, 2);
    HWND editor = wine_test::ChildOf(gridWindow, "EDIT");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(GetFocus(), editor);
    // 'X' is typed without Shift, so the committed text is the lowercase "x".
    Key('X');
    Key(VK_RETURN);
    EXPECT_EQ(f.grid->Cells(1, 1), "x");
    EXPECT_FALSE(IsWindowVisible(editor)) << "Enter ends the edit";
    // F2 reopens the editor on the same cell, and its window is looked up again before typing.
    Key(VK_F2);
    editor = wine_test::ChildOf(gridWindow, "EDIT");
    ASSERT_NE(editor, nullptr);
    Key('Y');
    Key(VK_ESCAPE);
    EXPECT_EQ(f.grid->Cells(1, 1), "x") << "Esc drops the edit";
    // Only the Enter commit reached OnSetEditText; the "y" dropped by Esc did not.
    EXPECT_EQ(f.seen, (std::vector<std::string>{"edit x"})) << "no button was pressed";
    Key(VK_RETURN);
    EXPECT_EQ(f.seen, (std::vector<std::string>{"edit x", "ok"}));
}

} // namespace
