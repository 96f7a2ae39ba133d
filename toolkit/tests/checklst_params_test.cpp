// The check-list box, and the command line as parameters.
#include <toolkit.h>

#include <toolkit_fixture.h>

#include "win32sim/system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The box is 300 px wide and 13 px high, which holds one row of items. The form is shown before
// the tests click the box and focus it.
class CheckListTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        form = new TForm(Application);
        box = new TCheckListBox(form);
        box->Parent = form;
        box->SetBounds(0, 0, 300, 13);
        form->Show();
    }
    TForm* form = nullptr;
    TCheckListBox* box = nullptr;
};

// Checks are kept per item. An index outside the items, such as 5 or -1, is ignored when set and
// reads as unchecked, and clearing the items drops every check.
TEST_F(CheckListTest, ChecksBelongToTheItems) {
    EXPECT_STREQ(box->ClassName(), "TCheckListBox");
    box->Items.Add("C:\\");
    box->Items.Add("D:\\");
    EXPECT_FALSE(box->Checked(0));
    box->SetChecked(1, true);
    EXPECT_TRUE(box->Checked(1));
    box->SetChecked(5, true);
    box->SetChecked(-1, true);
    EXPECT_FALSE(box->Checked(5));
    EXPECT_FALSE(box->Checked(-1));
    box->Items.Add("E:\\");
    EXPECT_FALSE(box->Checked(2)) << "an item added is unchecked";
    EXPECT_TRUE(box->Checked(1));
    box->Items.Clear();
    box->Items.Add("C:\\");
    box->Items.Add("D:\\");
    EXPECT_FALSE(box->Checked(1)) << "clearing the items clears the checks";
}

TEST_F(CheckListTest, UserTogglesByTheBoxOrTheSpaceBar) {
    for (const char* d : {"C:\\", "D:\\", "E:\\"})
        box->Items.Add(d);
    box->Columns = 3; // all on one line, 100 px each
    int clicks = 0;
    box->OnClickCheck = [&](TObject* sender) {
        EXPECT_EQ(sender, box);
        ++clicks;
    };
    // x is measured from the box's left edge. With 100 px columns, x values of 3, 205 and 110 fall
    // 3, 5 and 10 px into the first, third and second columns, on the item's check box. An x of 40
    // falls on the first item's text, which selects the item without toggling it.
    struct Case {
        const char* label;
        int x;
        int index;
        bool toggles;
    } cases[] = {
        {"box of the first", 3, 0, true},
        {"text of the first", 40, 0, false},
        {"box of the third", 205, 2, true},
        {"box of the second", 110, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool before = box->Checked(c.index);
        const int clicksBefore = clicks;
        toolkitsim::MouseDown(*box, mbLeft, c.x, 5);
        EXPECT_EQ(box->ItemIndex(), c.index);
        EXPECT_EQ(box->Checked(c.index), c.toggles ? !before : before);
        EXPECT_EQ(clicks - clicksBefore, c.toggles ? 1 : 0);
    }
    // The last mouse click selected and checked item 1. Space unchecks it and fires OnClickCheck
    // once more, for 3 + 1 = 4 calls.
    box->SetFocus();
    toolkitsim::KeyPress(*form, ' ');
    EXPECT_FALSE(box->Checked(1)) << "space toggles the selected item";
    EXPECT_EQ(clicks, 4);
}

class ParamsTest : public ToolkitTest {};

// Each command line is set through win32sim and read back with ParamCount and ParamStr. Quotes
// group blanks into one parameter and are themselves dropped, so x"y z"w gives xy zw.
TEST_F(ParamsTest, CommandLineSplitsAsTheProgramSeesIt) {
    struct Case {
        const char* label;
        const char* line;
        std::vector<std::string> params;
    } cases[] = {
        {"program only", "\"C:\\Tavrin RC\\Orlimax.exe\"", {}},
        {"one argument", "\"C:\\Tavrin RC\\Orlimax.exe\" auto", {"auto"}},
        {"blanks around", "  Orlimax.exe    AUTO   ", {"AUTO"}},
        {"quoted blanks", "Orlimax.exe \"two words\" x\"y z\"w", {"two words", "xy zw"}},
        {"tabs", "Orlimax.exe\t/?\thelp", {"/?", "help"}},
        {"empty line", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        win32sim::SetCommandLine(c.line);
        ASSERT_EQ(ParamCount(), static_cast<int>(c.params.size()));
        for (std::size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(ParamStr(static_cast<int>(i) + 1), c.params[i]);
        // ParamStr returns an empty string past the last parameter and below zero. ParamStr(0)
        // returns kProgramPath for every line, including the empty one.
        EXPECT_EQ(ParamStr(static_cast<int>(c.params.size()) + 1), "");
        EXPECT_EQ(ParamStr(-1), "");
        EXPECT_EQ(ParamStr(0), kProgramPath) << "the program file, whatever the line says";
    }
}

} // namespace
