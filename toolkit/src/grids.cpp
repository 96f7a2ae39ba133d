// Grids: geometry, the current cell kept in range, the user's moves and edits; the string grid.
#include "toolkit/grids.h"

#include "toolkit/exceptions.h"

#include "internal.h"

#include <algorithm>

// ---- TCustomGrid ----

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    TabStop = true;
    width_ = 320;
    height_ = 120;
    color_ = clWindow;
    parentColor_ = false;
}

void TCustomGrid::ChangeSize(int cols, int rows) {
    // Counts never drop below 1, and the fixed counts are cut so one scrolling column and row
    // remain: with 3 fixed columns, two columns leave 1 fixed.
    colCount_ = std::max(1, cols);
    rowCount_ = std::max(1, rows);
    // Widths of their own only once one was set; until then every column is DefaultColWidth.
    if (!colWidths_.empty())
        colWidths_.resize(static_cast<std::size_t>(colCount_), DefaultColWidth);
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    // The current cell and the view are pulled back into the new size.
    ClampCurrent();
}

void TCustomGrid::SetColCount(int count) {
    ChangeSize(count, rowCount_);
    // SizeChanged after ChangeSize lets a derived grid resize its cell storage to the new counts.
    SizeChanged();
}

void TCustomGrid::SetRowCount(int count) {
    ChangeSize(colCount_, count);
    SizeChanged();
}

void TCustomGrid::SetFixedCols(int v) {
    // With a single column no column can be fixed.
    fixedCols_ = std::clamp(v, 0, colCount_ - 1);
    ClampCurrent();
}

void TCustomGrid::SetFixedRows(int v) {
    fixedRows_ = std::clamp(v, 0, rowCount_ - 1);
    ClampCurrent();
}

void TCustomGrid::ClampCurrent() {
    // Order matters: the current cell into the non-fixed range, the view into its range, the view
    // moved to show the cell, then a repaint.
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
    ClampView();
    ScrollInView();
    CellsChanged();
}

void TCustomGrid::ClampView() {
    // MaxTopRow and MaxLeftCol are never below the fixed counts, so clamp's bounds stay ordered.
    topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
    leftCol_ = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
}

void TCustomGrid::ScrollInView() {
    // Rows move the view the least needed to show row_: with topRow 1 and 5 page rows, row 8 makes
    // topRow 4.
    if (row_ < topRow_)
        topRow_ = row_;
    else if (row_ >= topRow_ + PageRows())
        topRow_ = row_ - PageRows() + 1;
    if (col_ < leftCol_)
        leftCol_ = col_;
    else
        leftCol_ = std::max(leftCol_, LeftColShowing(col_));
    ClampView();
}

void TCustomGrid::CellsChanged() {
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Look);
}

void TCustomGrid::SetCol(int v) {
    col_ = v;
    ClampCurrent();
}

void TCustomGrid::SetRow(int v) {
    row_ = v;
    ClampCurrent();
}

void TCustomGrid::SetTopRow(int v) {
    topRow_ = v;
    ClampView();
    CellsChanged();
}

void TCustomGrid::SetLeftCol(int v) {
    leftCol_ = v;
    ClampView();
    CellsChanged();
}

int TCustomGrid::BorderSize() const {
    return BorderStyle == bsSingle ? 4 : 0;
}

void TCustomGrid::ScrollBarsNeeded(bool& vert, bool& horz) const {
    const int bar = toolkit_detail::ScrollBarSize();
    const int width = width_ - BorderSize();
    const int height = height_ - BorderSize();
    // Every row and column adds one pixel for its grid line; long long keeps the totals from
    // overflowing int.
    const long long cellsHeight = static_cast<long long>(rowCount_) * (DefaultRowHeight + 1);
    long long cellsWidth = 0;
    for (int c = 0; c < colCount_; ++c)
        cellsWidth += ColWidths(c) + 1;
    const bool mayVert = ScrollBars == ssVertical || ScrollBars == ssBoth;
    const bool mayHorz = ScrollBars == ssHorizontal || ScrollBars == ssBoth;
    vert = mayVert && cellsHeight > height;
    // The vertical bar narrows the room for columns; a horizontal bar shortens the rows and may
    // then make a vertical bar needed too.
    horz = mayHorz && cellsWidth > width - (vert ? bar : 0);
    // The horizontal bar takes room from the rows.
    if (horz && !vert)
        vert = mayVert && cellsHeight > height - bar;
}

bool TCustomGrid::ShowsVertScrollBar() const {
    bool vert = false;
    bool horz = false;
    ScrollBarsNeeded(vert, horz);
    return vert;
}

bool TCustomGrid::ShowsHorzScrollBar() const {
    bool vert = false;
    bool horz = false;
    ScrollBarsNeeded(vert, horz);
    return horz;
}

int TCustomGrid::FrameWidth() const {
    // The border plus the vertical bar's width when that bar is shown.
    return BorderSize() + (ShowsVertScrollBar() ? toolkit_detail::ScrollBarSize() : 0);
}

int TCustomGrid::FrameHeight() const {
    return BorderSize() + (ShowsHorzScrollBar() ? toolkit_detail::ScrollBarSize() : 0);
}

void TCustomGrid::BoundsChanged(bool moved, bool resized) {
    TCustomControl::BoundsChanged(moved, resized);
    // Only a size change alters how many rows and columns fit, so moving alone leaves the view as
    // it is.
    if (resized) {
        ClampView();
        CellsChanged();
    }
}

int TCustomGrid::FixedHeight() const {
    return fixedRows_ * (DefaultRowHeight + 1);
}

int TCustomGrid::FixedWidth() const {
    int width = 0;
    for (int c = 0; c < fixedCols_; ++c)
        width += ColWidths(c) + 1;
    return width;
}

int TCustomGrid::PageRows() const {
    // Never below 1, so paging and scrolling always move by at least a row even when no row fits.
    return std::max(1, (GetClientHeight() - FixedHeight()) / (DefaultRowHeight + 1));
}

int TCustomGrid::LeftColShowing(int col) const {
    // Walks left from col while the columns still fit beside the fixed ones: with room 200 and
    // columns 64 wide (65 with the line), col 5 gives 3.
    const int room = GetClientWidth() - FixedWidth();
    int left = col;
    int used = ColWidths(col) + 1;
    while (left > fixedCols_ && used + ColWidths(left - 1) + 1 <= room) {
        --left;
        used += ColWidths(left) + 1;
    }
    return left;
}

int TCustomGrid::MaxTopRow() const {
    // The last top row that still fills a page, and no less than the first scrolling row.
    return std::max(fixedRows_, rowCount_ - PageRows());
}

int TCustomGrid::MaxLeftCol() const {
    return std::max(fixedCols_, LeftColShowing(colCount_ - 1));
}

int TCustomGrid::VisibleRowCount() const {
    const int fit = std::max(0, (GetClientHeight() - FixedHeight()) / (DefaultRowHeight + 1));
    // Limited both by what fits and by the rows left from topRow_ down.
    return std::min(fit, rowCount_ - topRow_);
}

int TCustomGrid::VisibleColCount() const {
    const int room = GetClientWidth() - FixedWidth();
    int count = 0;
    int used = 0;
    // Only columns that fit whole are counted.
    for (int c = leftCol_; c < colCount_ && used + ColWidths(c) + 1 <= room; ++c) {
        used += ColWidths(c) + 1;
        ++count;
    }
    return count;
}

int TCustomGrid::RowAt(int y) const {
    // In the fixed rows y maps straight to a row; below them it is offset by topRow_: with step
    // 25, one fixed row and topRow 5, y 60 gives row 6. Past the last row gives rowCount_.
    if (y < 0 || DefaultRowHeight < 0)
        return -1;
    const int step = DefaultRowHeight + 1;
    if (y < FixedHeight())
        return y / step;
    return std::min(rowCount_, topRow_ + (y - FixedHeight()) / step);
}

int TCustomGrid::ColAt(int x) const {
    if (x < 0)
        return -1;
    int left = 0;
    for (int c = 0; c < colCount_; ++c) {
        // After the fixed columns the scan jumps to leftCol_, skipping columns scrolled out of
        // view; x past all columns gives colCount_.
        if (c == fixedCols_)
            c = leftCol_;
        left += ColWidths(c) + 1;
        if (x < left)
            return c;
    }
    return colCount_;
}

int TCustomGrid::ColWidths(int col) const {
    // An out-of-range column throws through CheckCell.
    CheckCell(col, 0);
    return colWidths_.empty() ? DefaultColWidth : colWidths_[static_cast<std::size_t>(col)];
}

void TCustomGrid::SetColWidths(int col, int width) {
    CheckCell(col, 0);
    // The first width set fills the vector with DefaultColWidth so the other columns keep theirs;
    // a negative width is stored as 0.
    colWidths_.resize(static_cast<std::size_t>(colCount_), DefaultColWidth);
    colWidths_[static_cast<std::size_t>(col)] = std::max(0, width);
    CellsChanged();
}

void TCustomGrid::ScaleContents(int m, int d) {
    // Scaled in long long and truncated: 64 with m 3, d 2 gives 96, and 65 gives 97.
    const auto scale = [&](int v) { return static_cast<int>(static_cast<long long>(v) * m / d); };
    DefaultColWidth = scale(DefaultColWidth);
    DefaultRowHeight = scale(DefaultRowHeight);
    for (int& w : colWidths_)
        w = scale(w);
}

void TCustomGrid::CheckCell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        throw EInvalidGridOperation("Grid index out of range");
}

TGridRect TCustomGrid::Selection() const {
    // With goRowSelect the selection spans every non-fixed column of the current row.
    if (Options.Contains(goRowSelect))
        return TGridRect{fixedCols_, row_, colCount_ - 1, row_};
    return TGridRect{col_, row_, col_, row_};
}

RECT TCustomGrid::CellRect(int col, int row) const {
    CheckCell(col, row);
    // A cell scrolled out of view, or one starting past the client area, gives an empty rectangle.
    if ((col >= fixedCols_ && col < leftCol_) || (row >= fixedRows_ && row < topRow_))
        return RECT{0, 0, 0, 0};
    int left = 0;
    for (int c = 0; c < col; ++c)
        if (c < fixedCols_ || c >= leftCol_)
            left += ColWidths(c) + 1;
    // Scrolling rows are placed after the fixed ones, shifted up by topRow_.
    const int top = (row < fixedRows_ ? row : fixedRows_ + row - topRow_) * (DefaultRowHeight + 1);
    if (left >= GetClientWidth() || top >= GetClientHeight())
        return RECT{0, 0, 0, 0};
    return RECT{left, top, left + ColWidths(col), top + DefaultRowHeight};
}

bool TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    const int r = RowAt(y);
    const int c = ColAt(x);
    // Positions that are negative or past the last row or column hit no cell.
    if (r < 0 || r >= rowCount_ || c < 0 || c >= colCount_)
        return false;
    col = c;
    row = r;
    return true;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    int col = 0;
    int row = 0;
    dragRow_ = -1;
    // Only an enabled left click on a non-fixed cell moves the current cell; dragRow_ is reset on
    // every press so a drag starts only from such a click.
    if (button == mbLeft && GetEnabled() && MouseToCell(x, y, col, row) && col >= fixedCols_ &&
        row >= fixedRows_) {
        col_ = col;
        row_ = row;
        ClampCurrent();
        // A double click does not start a row drag.
        if (CanMoveRows() && !shift.Contains(ssDouble))
            dragRow_ = row;
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TCustomGrid::CanMoveRows() const {
    // Needs goRowMoving; goEditing blocks it unless goRowSelect is also set.
    return Options.Contains(goRowMoving) &&
           (!Options.Contains(goEditing) || Options.Contains(goRowSelect));
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const int from = dragRow_;
    dragRow_ = -1;
    if (button == mbLeft && from >= 0 && y >= 0) {
        // Released below the last row: the row goes to the end.
        const int to = std::min(RowAt(y), rowCount_ - 1);
        // Dropping onto a fixed row or back onto the same row moves nothing.
        if (to >= fixedRows_ && to != from)
            DragRow(from, to);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::DragRow(int fromIndex, int toIndex) {
    // Returns false with no change when disabled, not allowed, equal, or out of range; otherwise
    // moves the data, makes the destination current, then fires OnRowMoved.
    if (!GetEnabled() || !CanMoveRows() || fromIndex == toIndex || fromIndex < fixedRows_ ||
        toIndex < fixedRows_ || fromIndex >= rowCount_ || toIndex >= rowCount_)
        return false;
    MoveRowData(fromIndex, toIndex);
    row_ = toIndex;
    ClampCurrent();
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
    return true;
}

namespace {
// The virtual keys by their codes (the host's platform names only some).
constexpr WORD kPageUp = 0x21;
constexpr WORD kPageDown = 0x22;
constexpr WORD kEnd = 0x23;
constexpr WORD kHome = 0x24;
} // namespace

void TCustomGrid::DoKeyDown(WORD& key, TShiftState shift) {
    // In row-select mode Left and Right scroll the view instead of moving the current column, and
    // Home and End move the row; Ctrl makes Home and End move both row and column.
    const bool rows = Options.Contains(goRowSelect);
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP:
        SetRow(row_ - 1);
        break;
    case VK_DOWN:
        SetRow(row_ + 1);
        break;
    case VK_LEFT:
        if (rows)
            SetLeftCol(leftCol_ - 1);
        else
            SetCol(col_ - 1);
        break;
    case VK_RIGHT:
        if (rows)
            SetLeftCol(leftCol_ + 1);
        else
            SetCol(col_ + 1);
        break;
    case kHome:
        if (ctrl || rows)
            SetRow(fixedRows_);
        if (ctrl || !rows)
            SetCol(fixedCols_);
        break;
    case kEnd:
        if (ctrl || rows)
            SetRow(rowCount_ - 1);
        if (ctrl || !rows)
            SetCol(colCount_ - 1);
        break;
    case kPageUp:
        // The view and the current row each move by a page, and each setter clamps its own result.
        SetTopRow(topRow_ - PageRows());
        SetRow(row_ - PageRows());
        break;
    case kPageDown:
        SetTopRow(topRow_ + PageRows());
        SetRow(row_ + PageRows());
        break;
    default:
        break;
    }
}

void TCustomGrid::MouseWheel(TShiftState, int wheelDelta) {
    if (!GetEnabled())
        return;
    // Three rows per WHEEL_DELTA; a positive delta scrolls toward the top, so 240 moves the view
    // up 6 rows.
    SetTopRow(topRow_ - wheelDelta * 3 / WHEEL_DELTA);
}

bool TCustomGrid::CanEditCell(int col, int row) const {
    // Editable only with goEditing, without goRowSelect, and in a non-fixed cell inside the grid.
    return Options.Contains(goEditing) && !Options.Contains(goRowSelect) && col >= fixedCols_ &&
           row >= fixedRows_ && col < colCount_ && row < rowCount_;
}

bool TCustomGrid::EditCurrentCell(const std::string& text) {
    const int col = col_;
    const int row = row_;
    if (!GetEnabled() || !CanEditCell(col, row))
        return false;
    // The text is stored first, so OnSetEditText finds it already in the grid.
    StoreEditText(col, row, text);
    if (OnSetEditText)
        OnSetEditText(this, col, row, text);
    return true;
}

const char* TCustomGrid::ClassName() const {
    return "TCustomGrid";
}

// ---- TStringGrid ----

TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) {
    // Sizes the cell storage to the starting counts.
    SizeChanged();
}

void TStringGrid::SizeChanged() {
    // Rows of columns, cells_[row][col]; resizing keeps the text of every cell that survives.
    cells_.resize(static_cast<std::size_t>(GetRowCount()));
    for (auto& row : cells_)
        row.resize(static_cast<std::size_t>(GetColCount()));
}

std::string& TStringGrid::Cells(int col, int row) {
    CheckCell(col, row);
    // Written through the reference, maybe: shown anew.
    CellsChanged();
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

const std::string& TStringGrid::Cells(int col, int row) const {
    CheckCell(col, row);
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

std::string TStringGrid::GetCellText(int col, int row) const {
    return Cells(col, row);
}

void TStringGrid::StoreEditText(int col, int row, const std::string& text) {
    Cells(col, row) = text;
}

void TStringGrid::MoveRowData(int fromIndex, int toIndex) {
    const auto from = cells_.begin() + fromIndex;
    const auto to = cells_.begin() + toIndex;
    // Rows between shift by one toward the vacated place: rows A B C D moved from 1 to 3 become A
    // C D B.
    if (fromIndex < toIndex)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    CellsChanged();
}

void TStringGrid::ClearRow(int row) {
    // The row is checked through column 0; every cell's text is emptied but the row stays.
    CheckCell(0, row);
    for (auto& cell : cells_[static_cast<std::size_t>(row)])
        cell.clear();
}

const char* TStringGrid::ClassName() const {
    return "TStringGrid";
}
