// Tests of the value-list editor: rows over the lines of Strings, keys, the user's edits.
#include <toolkit.h>

#include <toolkit_fixture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ValueListTest : public ToolkitTest {
protected:
    // The code grid as the settings dialog has it: no title row, unique keys that the user may
    // edit and delete.
    TValueListEditor* Editor() {
        // Application is passed as the owner, so the test frees neither the form nor the editor
        // whose raw pointer it returns; each test builds its editor through this call.
        auto* form = new TForm(Application);
        auto* vle = new TValueListEditor(form);
        vle->Name = "vleCode";
        vle->Parent = form;
        vle->DisplayOptions = TDisplayOptions{doAutoColResize, doKeyColFixed};
        vle->KeyOptions = TKeyOptions{keyEdit, keyDelete, keyUnique};
        // Captures this so that every OnStringsChange raises changes_, one call per stored edit;
        // the empty-editor test expects exactly 2 after its two cell writes.
        vle->OnStringsChange = [this](TObject*) { ++changes_; };
        form->Show();
        return vle;
    }
    static std::vector<std::string> LinesOf(const TValueListEditor& vle) {
        // Copies the lines in their order, so a test compares the whole content with one EXPECT_EQ
        // against a Lines list.
        return std::vector<std::string>(vle.Strings.begin(), vle.Strings.end());
    }
    // Starts at zero in each test, because gtest builds a new fixture object for every TEST_F.
    int changes_ = 0;
};

using Lines = std::vector<std::string>;

// A default editor has two columns and a fixed title row; clearing DisplayOptions drops the title,
// and the one line moves from row 1 to row 0 with Row following it.
TEST_F(ValueListTest, TitleRowFollowsDisplayOptions) {
    TValueListEditor vle(nullptr);
    EXPECT_STREQ(vle.ClassName(), "TValueListEditor");
    EXPECT_EQ(vle.ColCount(), 2);
    EXPECT_EQ(vle.FixedRows, 1);
    EXPECT_EQ(vle.RowCount(), 2) << "the title and one empty row";
    EXPECT_EQ(vle.Cells(0, 0), "Key");
    EXPECT_EQ(vle.Cells(1, 0), "Value");
    // The added line takes the place of the empty row, so it is row 1 under the title; Row is put
    // on it so the check after the options change shows Row moving 1 to 0.
    vle.Strings.Add("Play=100");
    vle.Row = 1;
    vle.DisplayOptions = TDisplayOptions{};
    EXPECT_EQ(vle.FixedRows, 0);
    EXPECT_EQ(vle.RowCount(), 1);
    EXPECT_EQ(vle.Row, 0) << "the current row stays on its line";
    EXPECT_EQ(vle.Cells(0, 0), "Play");
    EXPECT_EQ(vle.Cells(1, 0), "100");
}

// With no lines the editor still shows one empty row at 0; it holds no line, so deleting it
// changes nothing, and writing either of its cells creates the line.
TEST_F(ValueListTest, AnEmptyEditorShowsOneEmptyRowThatWritingFills) {
    TValueListEditor* vle = Editor();
    EXPECT_EQ(vle->RowCount(), 1);
    EXPECT_EQ(vle->Row, 0);
    EXPECT_EQ(vle->Cells(0, 0), "");
    EXPECT_EQ(vle->Cells(1, 0), "");
    EXPECT_EQ(vle->Strings.Count(), 0);
    vle->DeleteRow(0); // the empty row is no line
    EXPECT_EQ(vle->RowCount(), 1);
    // Writing the value first makes a line with an empty key, "=-5"; the key written next
    // completes it as "Stop=-5", and each write counts once in changes_.
    vle->Cells(1, 0) = "-5";
    EXPECT_EQ(LinesOf(*vle), Lines{"=-5"});
    vle->Cells(0, 0) = "Stop";
    EXPECT_EQ(LinesOf(*vle), Lines{"Stop=-5"});
    EXPECT_EQ(changes_, 2);
}

TEST_F(ValueListTest, CellsReadAndWriteTheLines) {
    TValueListEditor* vle = Editor();
    // Three CRLF lines give rows 0 to 2, since Editor() has no title row; "Stop=" has an empty
    // value.
    vle->Strings.SetText("Play=1\r\nStop=\r\nNext=3\r\n");
    EXPECT_EQ(vle->RowCount(), 3);
    EXPECT_EQ(vle->Keys(2), "Next");
    // Values looks the key up without regard to case: "stop" finds "Stop" and "NEXT" finds "Next".
    EXPECT_EQ(vle->Values("stop"), "");
    EXPECT_EQ(vle->Values("NEXT"), "3");
    vle->Cells(1, 1) = "77";
    vle->Cells(0, 2) = "Forward";
    EXPECT_EQ(LinesOf(*vle), (Lines{"Play=1", "Stop=77", "Forward=3"}));
    int row = -1;
    // FindRow also matches without case and returns the row through its out parameter; after the
    // rename on 79 no "Next" is left, so 84 gets false.
    EXPECT_TRUE(vle->FindRow("forward", row));
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(vle->FindRow("Next", row));
    // Cells returns a proxy: it compares with a C string and a std::string, passes as a string
    // view and converts to std::string on 88.
    EXPECT_TRUE(vle->Cells(1, 1) == "77");
    EXPECT_TRUE(vle->Cells(1, 0) == std::string("1"));
    EXPECT_TRUE(AnsiSameText(vle->Cells(0, 2), "FORWARD")) << "a cell passes as a string view";
    const std::string key = vle->Cells(0, 0);
    EXPECT_EQ(key, "Play");
    // Column 2 lies past the key and value columns and row 3 past the three lines; a write and
    // Get() both throw EInvalidGridOperation.
    EXPECT_THROW(vle->Cells(2, 0) = "x", EInvalidGridOperation);
    EXPECT_THROW((void)vle->Cells(0, 3).Get(), EInvalidGridOperation);
    // The row count derives from the lines, so setting it directly leaves three rows.
    vle->SetRowCount(10);
    EXPECT_EQ(vle->RowCount(), 3) << "the rows follow the lines";
}

TEST_F(ValueListTest, InsertRowAppendsOrInsertsAndRefusesADuplicateKey) {
    TValueListEditor* vle = Editor();
    // InsertRow returns the new row's index; with append true it goes at the end, so the calls
    // give 0 then 1, and the new row becomes current.
    EXPECT_EQ(vle->InsertRow("Play", "", true), 0);
    EXPECT_EQ(vle->InsertRow("Stop", "2", true), 1);
    EXPECT_EQ(vle->Row, 1);
    vle->Row = 0;
    // With append false the row goes before current row 0, pushing Play and Stop to rows 1 and 2.
    EXPECT_EQ(vle->InsertRow("First", "0", false), 0) << "inserted before the current row";
    try {
        // The unique-key check ignores case, so "STOP" collides with "Stop"; the throw leaves the
        // lines as 109 shows.
        vle->InsertRow("STOP", "9", true);
        FAIL() << "a duplicate key was added";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message, "A key with the name of \"STOP\" already exists");
    }
    EXPECT_EQ(LinesOf(*vle), (Lines{"First=0", "Play=", "Stop=2"}));
    // operator>> takes keyUnique out of the set; the repeated key then goes in as a fourth line.
    vle->KeyOptions >> keyUnique;
    vle->InsertRow("Stop", "9", true);
    EXPECT_EQ(vle->Strings.Count(), 4) << "without keyUnique keys may repeat";
}

TEST_F(ValueListTest, DeletingRowsKeepsTheCurrentRowOnARow) {
    TValueListEditor* vle = Editor();
    vle->Strings.SetText("A=1\r\nB=2\r\nC=3\r\n");
    vle->Row = 2;
    vle->DeleteRow(2);
    EXPECT_EQ(vle->Row, 1) << "the last row went: the row above is current";
    // Row is 1 on B; deleting row 0 moves B to row 0 and Row with it, so the current row follows
    // its line.
    vle->DeleteRow(0);
    EXPECT_EQ(LinesOf(*vle), Lines{"B=2"});
    EXPECT_EQ(vle->Row, 0);
    vle->DeleteRow(0);
    EXPECT_EQ(vle->Strings.Count(), 0);
    EXPECT_EQ(vle->RowCount(), 1) << "deleting the last line leaves the empty row";
    EXPECT_EQ(vle->Row, 0);
    EXPECT_EQ(vle->Cells(0, vle->Row), "");
}

TEST_F(ValueListTest, TheUserEditsKeysAndValuesAsTheOptionsAllow) {
    TValueListEditor* vle = Editor();
    vle->Strings.SetText("Play=1\r\nStop=2\r\n");
    std::vector<std::string> edits;
    // Logs each stored edit as "col,row=value"; the refused duplicate on 144 is missing from the
    // list on 150, so the event fires only for edits that reached the lines.
    vle->OnSetEditText = [&](TObject*, int col, int row, const std::string& value) {
        edits.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + value);
    };
    EXPECT_TRUE(toolkitsim::EditCell(*vle, 1, 1, "22"));
    EXPECT_TRUE(toolkitsim::EditCell(*vle, 0, 0, "Pause"));
    // A row may take its own key in another case, because the duplicate check skips the row being
    // edited.
    EXPECT_TRUE(toolkitsim::EditCell(*vle, 0, 0, "pause")) << "its own key in another case";
    EXPECT_EQ(LinesOf(*vle), (Lines{"pause=1", "Stop=22"}));

    // A key that another row holds is refused and shown as an error; the row keeps its key.
    EXPECT_FALSE(toolkitsim::EditCell(*vle, 0, 1, "PAUSE"));
    EXPECT_EQ(LinesOf(*vle), (Lines{"pause=1", "Stop=22"}));
    // Boxes returns the message boxes shown so far; the refused key produced the only one.
    const auto boxes = toolkitsim::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, toolkitsim::BoxKind::Exception);
    EXPECT_EQ(boxes[0].text, "A key with the name of \"PAUSE\" already exists");
    EXPECT_EQ(edits, (std::vector<std::string>{"1,1=22", "0,0=Pause", "0,0=pause"}));

    vle->KeyOptions >> keyEdit;
    EXPECT_FALSE(toolkitsim::EditCell(*vle, 0, 1, "Other")) << "keys are fixed without keyEdit";
    vle->Options >> goEditing;
    EXPECT_FALSE(toolkitsim::EditCell(*vle, 1, 1, "5")) << "nothing is edited without goEditing";
    // operator<< puts goEditing back and adds goRowSelect, which alone still blocks editing.
    vle->Options << goEditing << goRowSelect;
    EXPECT_FALSE(toolkitsim::EditCell(*vle, 1, 1, "5")) << "nor when whole rows are selected";
    EXPECT_EQ(LinesOf(*vle), (Lines{"pause=1", "Stop=22"}));
}

TEST_F(ValueListTest, CtrlDeleteDeletesTheCurrentRowUnderKeyDelete) {
    TValueListEditor* vle = Editor();
    vle->Strings.SetText("A=1\r\nB=2\r\n");
    TCustomForm* form = vle->GetParentForm();
    // The click makes row 1 (B) current, so Ctrl+Delete removes B and leaves A.
    toolkitsim::ClickCell(*vle, 1, 1);
    vle->SetFocus();
    toolkitsim::PressKey(*form, VK_DELETE);
    EXPECT_EQ(vle->Strings.Count(), 2) << "Delete alone deletes no row";
    toolkitsim::PressKey(*form, VK_DELETE, {ssCtrl});
    EXPECT_EQ(LinesOf(*vle), Lines{"A=1"});
    vle->KeyOptions >> keyDelete;
    toolkitsim::PressKey(*form, VK_DELETE, {ssCtrl});
    EXPECT_EQ(LinesOf(*vle), Lines{"A=1"});
}

TEST_F(ValueListTest, RowSelectionByClickAndKeysStaysOnTheRows) {
    TValueListEditor* vle = Editor();
    vle->Options = TGridOptions{goRowSelect};
    vle->Strings.SetText("A=1\r\nB=2\r\nC=3\r\n");
    int dbl = 0;
    vle->OnDblClick = [&](TObject*) { ++dbl; };
    // The double click makes row 2 current and fires OnDblClick once; with goRowSelect the
    // selection takes the whole row.
    toolkitsim::DblClickCell(*vle, 1, 2);
    EXPECT_EQ(vle->Row, 2);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(vle->Selection(), (TGridRect{0, 2, 1, 2}));
    TCustomForm* form = vle->GetParentForm();
    vle->SetFocus();
    // Down on the last row keeps Row at 2.
    toolkitsim::PressKey(*form, VK_DOWN);
    EXPECT_EQ(vle->Row, 2);
    toolkitsim::PressKey(*form, 0x24); // Home
    EXPECT_EQ(vle->Row, 0);
    // Out-of-range rows clamp: 99 gives the last row, 2, and -4 gives 0.
    vle->Row = 99;
    EXPECT_EQ(vle->Row, 2);
    vle->Row = -4;
    EXPECT_EQ(vle->Row, 0);
}

} // namespace
