// Tests of the string grid: its cells, the current cell kept in range, the user's edits.
#include <toolkit.h>

#include <toolkit_fixture.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A grid made with no owner starts as 5 by 5 with one fixed row. The current row is 1, the first
// row that is not fixed. Cells(4, 4) is the last valid cell, and it starts empty.
TEST(StringGrid, Defaults) {
    TStringGrid grid(nullptr);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.FixedRows, 1);
    EXPECT_EQ(grid.FixedCols, 0);
    EXPECT_EQ(grid.Row, 1);
    EXPECT_EQ(grid.Tag, 0);
    EXPECT_EQ(grid.Cells(4, 4), "");
    EXPECT_STREQ(grid.ClassName(), "TStringGrid");
}

// Shrinking and then growing the grid must not bring back cells that were cut off. Only the 2 by 2
// corner keeps its text.
TEST(StringGrid, ResizeKeepsRemainingCells) {
    TStringGrid grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.Cells(c, r) = std::to_string(c) + "," + std::to_string(r);

    grid.SetColCount(2);
    grid.SetRowCount(2);
    EXPECT_EQ(grid.Cells(1, 1), "1,1");
    // After SetColCount(2), the valid columns are 0 and 1, so column 2 is already one past the
    // end.
    EXPECT_THROW(grid.Cells(2, 0), EInvalidGridOperation);

    grid.SetColCount(4);
    grid.SetRowCount(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            // Only cells inside the 2 by 2 corner that survived the shrink keep their text. For
            // example, (2,1) held "2,1" before the shrink and must read "" after the grid grows
            // back.
            const bool kept = c < 2 && r < 2;
            EXPECT_EQ(grid.Cells(c, r), kept ? std::to_string(c) + "," + std::to_string(r) : "")
                << "cells cut off come back empty";
        }
}

// A zero or negative count becomes 1. Cell (0,0) therefore always exists and can be written.
TEST(StringGrid, SizesAreAtLeastOne) {
    TStringGrid grid(nullptr);
    grid.SetColCount(0);
    grid.SetRowCount(-3);
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    grid.Cells(0, 0) = "x";
    EXPECT_EQ(grid.Cells(0, 0), "x");
}

TEST(StringGrid, CurrentRowStaysInsideTheGrid) {
    TStringGrid grid(nullptr);
    grid.SetRowCount(10);
    grid.Row = 8;
    // Shrinking to 4 rows pulls row 8 down to the last index, 3. Growing to 20 rows again does not
    // restore row 8.
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Row, 3);
    grid.SetRowCount(20);
    EXPECT_EQ(grid.Row, 3);
}

TEST(StringGrid, CellsOutOfRangeThrow) {
    TStringGrid grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(2);
    // This const view makes the const overload of Cells take the same range check as the writable
    // one.
    const TStringGrid& constGrid = grid;
    // An index equal to the count is out of range just as a negative index is. Column 3 is one
    // past the end with 3 columns, and row 2 is one past the end with 2 rows.
    const int cases[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]));
        try {
            // The exception must come from the lookup itself, before any assignment happens. FAIL
            // is reached only when nothing throws.
            grid.Cells(c[0], c[1]) = "x";
            FAIL() << "no error";
        } catch (const EInvalidGridOperation& e) {
            EXPECT_EQ(e.Message, "Grid index out of range");
        }
        EXPECT_THROW((void)constGrid.Cells(c[0], c[1]), EInvalidGridOperation);
    }
    // ClearRow checks its row the same way. With 2 rows, index 2 is one past the end.
    EXPECT_THROW(grid.ClearRow(2), EInvalidGridOperation);
    EXPECT_THROW(grid.ClearRow(-1), EInvalidGridOperation);
}

TEST(StringGrid, ClearRowEmptiesOnlyThatRow) {
    TStringGrid grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.Cells(c, r) = "v";
    // Only row 1 is blanked in every column. Rows 0 and 2 keep "v".
    grid.ClearRow(1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            EXPECT_EQ(grid.Cells(c, r), r == 1 ? "" : "v");
        }
}

TEST(StringGrid, ColAndRowAreClampedOntoCellsThatAreNotFixed) {
    TStringGrid grid(nullptr);
    grid.SetColCount(4);
    grid.FixedCols = 1;
    // Setting FixedCols at once moves the current column off the column that just became fixed,
    // from 0 to 1.
    EXPECT_EQ(grid.Col, 1) << "moved off the fixed column";
    struct Case {
        int col, row;
        int wantCol, wantRow;
    };
    // With 4 columns, 5 rows, one fixed column and one fixed row, the valid range is columns 1 to
    // 3 and rows 1 to 4. So (-1,-1) and (0,0) go to (1,1), and (9,9) goes to (3,4).
    const Case cases[] = {{2, 3, 2, 3}, {-1, -1, 1, 1}, {0, 0, 1, 1}, {9, 9, 3, 4}, {3, 4, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        grid.Col = c.col;
        grid.Row = c.row;
        EXPECT_EQ(grid.Col, c.wantCol);
        EXPECT_EQ(grid.Row, c.wantRow);
    }
    grid.FixedRows = 3;
    grid.Row = 1;
    // With rows 0 to 2 fixed, row 1 is pushed up to 3, the first row that is not fixed.
    EXPECT_EQ(grid.Row, 3);
    // With 2 rows, FixedRows is capped at RowCount - 1 = 1. The current row then becomes 1, the
    // only row that is not fixed.
    grid.SetRowCount(2);
    EXPECT_EQ(grid.FixedRows, 1) << "at least one row stays not fixed";
    EXPECT_EQ(grid.Row, 1);
    grid.FixedRows = 5;
    EXPECT_EQ(grid.FixedRows, 1);
}

// The fixture builds a shown form that owns an editable grid of 6 columns by 3 rows. Row 0 is the
// title row. OnSetEditText records each committed edit as "col,row=text" and sets Tag to 1, so
// tests can see whether the handler ran.
class StringGridTest : public ToolkitTest {
protected:
    TStringGrid* Grid() {
        auto* form = new TForm(Application);
        auto* grid = new TStringGrid(form);
        grid->Name = "stgCommand";
        grid->Parent = form;
        grid->SetColCount(6);
        grid->SetRowCount(3);
        grid->Options << goEditing;
        grid->Cells(0, 0) = "lbl_cmdname";
        grid->Cells(0, 1) = "Play";
        // The lambda captures this and the grid. edits_ belongs to the fixture, so it must outlive
        // every edit the test makes.
        grid->OnSetEditText = [this, grid](TObject*, int col, int row, const std::string& text) {
            edits_.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + text);
            grid->Tag = 1;
        };
        form->Show();
        return grid;
    }
    std::vector<std::string> edits_;
};

TEST_F(StringGridTest, TheUserEditsCellsThatAreNotFixed) {
    TStringGrid* grid = Grid();
    EXPECT_EQ(grid->Color, clWindow) << "a colour of its own, not the form's";
    // EditCell returns true only when the text is committed. A committed edit also makes that cell
    // current and runs the handler.
    EXPECT_TRUE(toolkitsim::EditCell(*grid, 2, 2, "VK_SPACE"));
    EXPECT_EQ(grid->Cells(2, 2), "VK_SPACE");
    EXPECT_EQ(grid->Col, 2);
    EXPECT_EQ(grid->Row, 2);
    EXPECT_EQ(grid->Tag, 1);
    EXPECT_FALSE(toolkitsim::EditCell(*grid, 0, 0, "x")) << "the title row is fixed";
    EXPECT_EQ(grid->Cells(0, 0), "lbl_cmdname");
    EXPECT_EQ(grid->Row, 2) << "a click on a fixed cell selects nothing";
    grid->Options >> goEditing;
    // Cell (0,1) is not fixed, since FixedCols is 0 and only row 0 is fixed. The edit fails here
    // only because goEditing was removed.
    EXPECT_FALSE(toolkitsim::EditCell(*grid, 0, 1, "x"));
    grid->Options << goEditing;
    grid->Enabled = false;
    EXPECT_FALSE(toolkitsim::EditCell(*grid, 0, 1, "x"));
    EXPECT_EQ(grid->Cells(0, 1), "Play");
    // Exactly one entry is expected. Refused edits never reach OnSetEditText.
    EXPECT_EQ(edits_, std::vector<std::string>{"2,2=VK_SPACE"});
}

TEST_F(StringGridTest, RowSelectionSelectsWholeRowsAndStopsEditing) {
    TStringGrid* grid = Grid();
    grid->Options << goRowSelect;
    toolkitsim::ClickCell(*grid, 3, 2);
    EXPECT_EQ(grid->Row, 2);
    // With goRowSelect, a click on (3,2) selects columns 0 through ColCount - 1 = 5 of row 2.
    EXPECT_EQ(grid->Selection(), (TGridRect{0, 2, 5, 2}));
    EXPECT_FALSE(toolkitsim::EditCell(*grid, 3, 1, "x"));
    grid->Options >> goRowSelect;
    // The refused edit at (3,1) still left (3,1) as the current cell. Without row select, the
    // selection shrinks to that single cell.
    EXPECT_EQ(grid->Selection(), (TGridRect{3, 1, 3, 1}));
}

TEST_F(StringGridTest, KeysMoveTheCurrentCellWithinTheGrid) {
    TStringGrid* grid = Grid();
    // The grid is now 6 by 6, so the last cell is (5,5). The current cell starts at (0,1) because
    // row 0 is fixed.
    grid->SetRowCount(6);
    TCustomForm* form = grid->GetParentForm();
    // Keys are pressed on the form, and the grid takes them because it holds the focus.
    grid->SetFocus();
    struct Case {
        WORD key;
        bool ctrl;
        int col, row;
    };
    // End and Home: the last and first column; with Ctrl the last and first cell.
    const Case cases[] = {{VK_DOWN, false, 0, 2}, {VK_RIGHT, false, 1, 2}, {0x23, false, 5, 2},
                          {0x24, false, 0, 2},    {0x23, true, 5, 5},      {VK_DOWN, false, 5, 5},
                          {VK_UP, false, 5, 4},   {0x24, true, 0, 1},      {VK_UP, false, 0, 1},
                          {VK_LEFT, false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TShiftState shift;
        if (c.ctrl)
            shift << ssCtrl;
        toolkitsim::PressKey(*form, c.key, shift);
        EXPECT_EQ(grid->Col, c.col);
        EXPECT_EQ(grid->Row, c.row);
    }
}

TEST_F(StringGridTest, CellsUnderTheMouseFollowTheColumnWidths) {
    TStringGrid* grid = Grid();
    // Column 0 covers x = 0 to 100. Column 1 starts at 101, which the CellRect check below also
    // expects.
    grid->SetColWidths(0, 100);
    int col = -1;
    int row = -1;
    // Rows are 25 pixels apart, so y = 25 is the first pixel of row 1. y = 75 lies past the third
    // and last row.
    ASSERT_TRUE(grid->MouseToCell(100, 25, col, row));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 1);
    ASSERT_TRUE(grid->MouseToCell(101, 0, col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 0);
    EXPECT_FALSE(grid->MouseToCell(10, 3 * 25, col, row)) << "below the last row";
    EXPECT_EQ(grid->CellRect(1, 2).left, 101);
    EXPECT_EQ(grid->CellRect(1, 2).top, 50);
    // Growing the grid keeps the width already set for column 0. New columns get the default width
    // of 64.
    grid->SetColCount(8);
    EXPECT_EQ(grid->ColWidths(0), 100);
    EXPECT_EQ(grid->ColWidths(7), 64);
}

TEST_F(StringGridTest, ScaleByScalesTheFormsControlsAndTheGridsSizes) {
    TStringGrid* grid = Grid();
    auto* form = static_cast<TForm*>(grid->GetParentForm());
    form->SetBounds(0, 0, 680, 492);
    auto* group = new TGroupBox(form);
    group->Parent = form;
    group->SetBounds(10, 20, 200, 100);
    auto* bar = new TTrackBar(form);
    bar->Parent = group;
    bar->SetBounds(8, 16, 150, 45);
    grid->SetBounds(0, 200, 300, 100);
    grid->SetColWidths(1, 90);
    // ScaleBy(96, 120) multiplies every size by 0.8 and drops fractions. Examples: 680 becomes
    // 544, 200 becomes 160, and 90 becomes 72. The default column width 64 becomes 51 (from 51.2),
    // and the track bar's top 16 becomes 12 (from 12.8).
    form->ScaleBy(96, 120);
    EXPECT_EQ(form->Width, 544);
    EXPECT_EQ(form->Height, 393);
    EXPECT_EQ(group->Left, 8);
    EXPECT_EQ(group->Width, 160);
    // The track bar sits inside the group box and is still scaled by the form's ScaleBy.
    EXPECT_EQ(bar->Top, 12);
    EXPECT_EQ(bar->Width, 120);
    EXPECT_EQ(grid->Top, 160);
    EXPECT_EQ(grid->ColWidths(1), 72);
    EXPECT_EQ(grid->ColWidths(0), 51);
    // The default row height 24 becomes 19 (from 19.2).
    EXPECT_EQ(grid->DefaultRowHeight, 19);
}

} // namespace

namespace {

// Collects column 0 from top to bottom, so a whole row order can be compared in one check.
std::vector<std::string> Column0(const TStringGrid& grid) {
    std::vector<std::string> col;
    for (int r = 0; r < grid.RowCount(); ++r)
        col.push_back(grid.Cells(0, r));
    return col;
}

// The fixture builds a 2 by 5 grid with row selection and row moving turned on. Column 1 holds
// each name plus "1", so a check can tell that the whole row moved. OnRowMoved records each move
// as "from>to".
class RowMovingTest : public ToolkitTest {
protected:
    TStringGrid* Grid() {
        auto* form = new TForm(Application);
        auto* grid = new TStringGrid(form);
        grid->Name = "stgCommand";
        grid->Parent = form;
        grid->SetColCount(2);
        grid->SetRowCount(5);
        grid->Height = 140; // every row in view
        grid->Options << goRowSelect << goRowMoving;
        const char* names[] = {"title", "a", "b", "c", "d"};
        for (int r = 0; r < 5; ++r) {
            grid->Cells(0, r) = names[r];
            grid->Cells(1, r) = std::string(names[r]) + "1";
        }
        grid->OnRowMoved = [this](TObject*, int from, int to) {
            moves_.push_back(std::to_string(from) + ">" + std::to_string(to));
        };
        form->Show();
        return grid;
    }
    std::vector<std::string> moves_;
};

TEST_F(RowMovingTest, TheUserDragsARowAndTheRowsBetweenShift) {
    TStringGrid* grid = Grid();
    toolkitsim::DragRow(*grid, 1, 3);
    // Row "a" is taken out of row 1 and put in at row 3. Rows "b" and "c" each shift up by one.
    EXPECT_EQ(Column0(*grid), (std::vector<std::string>{"title", "b", "c", "a", "d"}));
    EXPECT_EQ(grid->Cells(1, 3), "a1") << "the whole row moves";
    EXPECT_EQ(grid->Row, 3) << "the moved row stays current";
    toolkitsim::DragRow(*grid, 4, 1);
    // Row 4 now holds "d". Moving it to row 1 pushes "b", "c" and "a" down one row each.
    EXPECT_EQ(Column0(*grid), (std::vector<std::string>{"title", "d", "b", "c", "a"}));
    EXPECT_EQ(moves_, (std::vector<std::string>{"1>3", "4>1"}));
    // No OnSetEditText handler is set in this fixture, so Tag keeps its default of 0.
    EXPECT_EQ(grid->Tag, 0) << "moving marks nothing by itself";
}

TEST_F(RowMovingTest, NothingMovesWhereTheGridDoesNotLetRowsMove) {
    struct Case {
        const char* what;
        std::function<void(TStringGrid&)> set;
        int from;
        int to;
    };
    const Case cases[] = {
        {"no goRowMoving", [](TStringGrid& g) { g.Options >> goRowMoving; }, 1, 3},
        {"cells edited in place", [](TStringGrid& g) { g.Options >> goRowSelect << goEditing; }, 1,
         3},
        {"disabled", [](TStringGrid& g) { g.Enabled = false; }, 1, 3},
        {"from the title row", [](TStringGrid&) {}, 0, 2},
        {"onto itself", [](TStringGrid&) {}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's log is shared across iterations, so it is cleared first. Each case then
        // gets a fresh grid with the original row order.
        moves_.clear();
        TStringGrid* grid = Grid();
        c.set(*grid);
        toolkitsim::DragRow(*grid, c.from, c.to);
        EXPECT_EQ(Column0(*grid), (std::vector<std::string>{"title", "a", "b", "c", "d"}));
        EXPECT_TRUE(moves_.empty());
        // Calling DragRow directly is refused the same way the mouse drag was, and it reports the
        // refusal by returning false.
        EXPECT_FALSE(grid->DragRow(c.from, c.to));
    }
    // Editable grids still let rows be dragged when they select whole rows.
    TStringGrid* grid = Grid();
    grid->Options << goEditing;
    // goRowSelect is still on here, so adding goEditing does not block the move.
    EXPECT_TRUE(grid->DragRow(2, 1));
    // With 5 rows, the last valid index is 4, so 5 is out of range.
    EXPECT_FALSE(grid->DragRow(1, 5)) << "out of range";
}

TEST_F(RowMovingTest, ReleasedBelowTheLastRowTheRowGoesToTheEnd) {
    TStringGrid* grid = Grid();
    const RECT first = grid->CellRect(0, 1);
    toolkitsim::MouseDown(*grid, mbLeft, 5, first.top + 3, {ssLeft});
    // The button is released 40 row heights below row 1, far past the last row. The row still
    // lands at the last index, 4, and the move is logged as "1>4".
    toolkitsim::MouseUp(*grid, mbLeft, 5, first.top + 40 * (grid->DefaultRowHeight + 1));
    EXPECT_EQ(Column0(*grid), (std::vector<std::string>{"title", "b", "c", "d", "a"}));
    // A plain click moves nothing.
    toolkitsim::ClickCell(*grid, 0, 2);
    EXPECT_EQ(Column0(*grid), (std::vector<std::string>{"title", "b", "c", "d", "a"}));
    EXPECT_EQ(moves_, (std::vector<std::string>{"1>4"}));
}

} // namespace

namespace {

// 20 rows of 25 pixels (24 and the line) in a grid of 4 + 100 pixels: the title row and three
// rows in view; six columns of 64 in 4 + 200 pixels less the vertical bar of 16.
class ScrollingTest : public ToolkitTest {
protected:
    // The fixture builds a 6 by 20 grid sized so that only part of it is in view. It takes the
    // focus so the key tests can drive it.
    TStringGrid* Grid() {
        auto* form = new TForm(Application);
        auto* grid = new TStringGrid(form);
        grid->Parent = form;
        grid->SetColCount(6);
        grid->SetRowCount(20);
        grid->SetBounds(0, 0, 204, 104 + 16);
        form->Show();
        grid->SetFocus();
        return grid;
    }
};

TEST_F(ScrollingTest, TheViewHasBarsRowsAndColumnsAsTheGridFits) {
    TStringGrid* grid = Grid();
    EXPECT_TRUE(grid->ShowsVertScrollBar());
    EXPECT_TRUE(grid->ShowsHorzScrollBar());
    // Client width is 184. That fits two whole columns of 64 plus a line each (130 pixels) but not
    // a third, so VisibleColCount is 2.
    EXPECT_EQ(grid->ClientWidth, 204 - 4 - 16);
    EXPECT_EQ(grid->ClientHeight, 100);
    EXPECT_EQ(grid->TopRow, 1);
    EXPECT_EQ(grid->LeftCol, 0);
    EXPECT_EQ(grid->VisibleRowCount(), 3);
    EXPECT_EQ(grid->VisibleColCount(), 2);
    // MaxTopRow is 20 - 3 = 17, the top row that puts row 19 last in view. MaxLeftCol is 6 - 2 =
    // 4.
    EXPECT_EQ(grid->MaxTopRow(), 17);
    EXPECT_EQ(grid->MaxLeftCol(), 4);
    grid->TopRow = 99;
    EXPECT_EQ(grid->TopRow, 17);
    grid->TopRow = 0;
    // LeftCol can be 0 because no column is fixed.
    EXPECT_EQ(grid->TopRow, 1) << "never among the fixed rows";
    grid->LeftCol = 9;
    EXPECT_EQ(grid->LeftCol, 4);

    struct Case {
        TScrollStyle bars;
        int width, height;
        bool vert, horz;
    };
    // 6 * 65 is every column together with its line. At width 394 the vertical bar is still needed
    // for 20 rows of 25 pixels. It takes 16 pixels, so the columns no longer fit and a horizontal
    // bar appears too. Adding 16 to the width removes the horizontal bar. At height 504 all rows
    // fit, so neither bar is needed.
    const Case cases[] = {{ssBoth, 204, 120, true, true},
                          {ssVertical, 204, 120, true, false},
                          {ssHorizontal, 204, 120, false, true},
                          {ssNone, 204, 120, false, false},
                          {ssBoth, 4 + 6 * 65, 120, true, true},
                          {ssBoth, 4 + 6 * 65 + 16, 120, true, false},
                          {ssBoth, 4 + 6 * 65, 4 + 20 * 25, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bars) + " " + std::to_string(c.width));
        grid->ScrollBars = c.bars;
        grid->SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(grid->ShowsVertScrollBar(), c.vert);
        EXPECT_EQ(grid->ShowsHorzScrollBar(), c.horz);
    }
}

TEST_F(ScrollingTest, TheCurrentCellIsKeptInViewAndCellsFollowTheView) {
    TStringGrid* grid = Grid();
    TCustomForm* form = grid->GetParentForm();
    struct Case {
        WORD key;
        bool ctrl;
        int col, row, left, top;
    };
    // The cases run in order. Three rows are in view, so moving down from row 3 to 4 scrolls the
    // top row from 1 to 2. The paging keys move by three rows, as in 4 to 7 with the top at 5, and
    // 19 to 16 with the top at 14. Left from column 4 to 3 scrolls LeftCol to 3, because columns 4
    // and 5 were the ones in view.
    const Case cases[] = {{VK_DOWN, false, 0, 2, 0, 1},   {VK_DOWN, false, 0, 3, 0, 1},
                          {VK_DOWN, false, 0, 4, 0, 2},   {0x22, false, 0, 7, 0, 5},
                          {0x23, true, 5, 19, 4, 17},     {0x21, false, 5, 16, 4, 14},
                          {VK_LEFT, false, 4, 16, 4, 14}, {VK_LEFT, false, 3, 16, 3, 14},
                          {0x24, false, 0, 16, 0, 14},    {0x23, false, 5, 16, 4, 14},
                          {0x24, true, 0, 1, 0, 1},       {VK_UP, false, 0, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TShiftState shift;
        if (c.ctrl)
            shift << ssCtrl;
        toolkitsim::PressKey(*form, c.key, shift);
        EXPECT_EQ(grid->Col, c.col);
        EXPECT_EQ(grid->Row, c.row);
        EXPECT_EQ(grid->LeftCol, c.left);
        EXPECT_EQ(grid->TopRow, c.top);
    }
    grid->Row = 12;
    // The view scrolls only enough to show row 12 as its last row, so the top row becomes 10 (rows
    // 10 to 12 in view).
    EXPECT_EQ(grid->TopRow, 10) << "a move by code scrolls too";
    // The title row stays; the rows below it are the view's.
    const RECT title = grid->CellRect(0, 0);
    EXPECT_EQ(title.top, 0);
    const RECT first = grid->CellRect(0, 10);
    // The top row in view, row 10, is drawn directly under the 25-pixel title row.
    EXPECT_EQ(first.top, 25);
    EXPECT_EQ(grid->CellRect(0, 9).right, 0) << "scrolled out: empty";
    int col = -1;
    int row = -1;
    // x = 70 falls in column 1, which starts at 65. y = 60 falls in row 11, which covers 50 to 74
    // while row 10 is at the top.
    ASSERT_TRUE(grid->MouseToCell(70, 60, col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 11);
    ASSERT_TRUE(grid->MouseToCell(5, 5, col, row));
    // The title row stays at the top, so y = 5 hits row 0 whatever the scroll position.
    EXPECT_EQ(row, 0);
}

TEST_F(ScrollingTest, TheWheelScrollsThreeRowsANotchAndLeavesTheCurrentCell) {
    TStringGrid* grid = Grid();
    grid->MouseWheel({}, -WHEEL_DELTA);
    // Each notch moves the top row by 3: from 1 to 4, and two more notches take it from 4 to 10.
    EXPECT_EQ(grid->TopRow, 4);
    grid->MouseWheel({}, -2 * WHEEL_DELTA);
    EXPECT_EQ(grid->TopRow, 10);
    EXPECT_EQ(grid->Row, 1);
    grid->MouseWheel({}, -10 * WHEEL_DELTA);
    // Ten notches would go far past the end, so the top row stops at MaxTopRow, 17.
    EXPECT_EQ(grid->TopRow, 17);
    grid->MouseWheel({}, WHEEL_DELTA);
    EXPECT_EQ(grid->TopRow, 14);
    toolkitsim::ClickCell(*grid, 2, 3);
    // Row 3 is out of view while the top row is 14. The click scrolls it in as the top row and
    // then makes it current.
    EXPECT_EQ(grid->Row, 3) << "a cell out of view is scrolled to, then clicked";
    EXPECT_EQ(grid->TopRow, 3);
}

} // namespace
