// The layout check under Wine.
#include "layout_check.h"

#include "presentation_support.h"
#include "windows/widgets.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

namespace wine_test {

namespace {

using toolkit_detail::win::MakeFont;
using toolkit_detail::win::PaintedWidth;

// Room a native control takes around its text: a push button's frame and margins, a check
// box's box and the gap after it.
constexpr int kButtonMargin = 8;
// Used for every BUTTON kind other than push buttons and group boxes, so radio buttons get it too.
constexpr int kCheckRoom = 18;
// A group box's caption stands 10 pixels in; its frame goes on 8 more after it.
constexpr int kGroupCaptionRoom = 18;
// A grid cell's text stands 2 pixels in from each side.
constexpr int kCellMargin = 4;

// The buffer is zeroed first, so a failed read gives an empty string. Texts longer than 511
// characters are cut off.
std::string Text(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// For example: Button OkButton [10,20,85,45] "OK".
std::string Describe(const std::string& what, const RECT& r, const std::string& text) {
    std::ostringstream s;
    s << what << " [" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "] \""
      << text << "\"";
    return s.str();
}

// The text's extent in the font.
SIZE Extent(HFONT font, const std::string& text) {
    // A null font is measured with DEFAULT_GUI_FONT. An empty text has width 0 and the height of
    // one line of the font.
    SIZE size{0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    if (!text.empty())
        GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    else {
        TEXTMETRICA m{};
        GetTextMetricsA(dc, &m);
        size.cy = m.tmHeight;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return size;
}

// The window's own font, as it answers WM_GETFONT.
HFONT FontOf(HWND window) {
    // WM_GETFONT gives nullptr when the window draws with the system font, and Extent then
    // measures with DEFAULT_GUI_FONT.
    return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
}

// The client rectangle always starts at 0,0, so right and bottom are the width and the height.
RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// The window's rectangle in its parent's client coordinates.
RECT InParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // The two points are the rectangle's corners. They are mapped from screen coordinates
    // (nullptr) into the parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Shared edges count as inside, so a rectangle equal to the outer one passes.
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The state that every check of one LayoutFaults call shares. faults points into that call's
// result.
struct TWalk {
    std::vector<std::string>* faults;
    // The model's windowed controls by their windows.
    std::map<HWND, TWinControl*> models;
};

// The windows of the model's shown windowed controls.
void MapModels(TWalk& walk, TWinControl& container) {
    // Only windowed children whose window WindowOf can find are mapped, and only those are
    // descended into.
    for (int i = 0; i < container.ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(container.Controls(i)))
            if (HWND w = WindowOf(*child)) {
                walk.models[w] = child;
                MapModels(walk, *child);
            }
}

// The window's class and, where the model knows it, the control's name.
std::string What(const TWalk& walk, HWND window) {
    const auto it = walk.models.find(window);
    // Known windows give, for example, "Button OkButton"; unknown windows give only their class.
    return ClassOf(window) + (it == walk.models.end() ? "" : " " + it->second->Name);
}

// The window's text; the toolkit's own window classes keep their captions in the model.
std::string CaptionOf(const TWalk& walk, HWND window) {
    // The model's Caption is used only when the window itself has no text.
    std::string text = Text(window);
    const auto it = walk.models.find(window);
    if (text.empty() && it != walk.models.end())
        text = it->second->Caption;
    return text;
}

void Fault(TWalk& walk, const std::string& what, const RECT& r, const std::string& text,
           const std::string& why) {
    walk.faults->push_back(Describe(what, r, text) + ": " + why);
}

// A text that must fit the width and height given.
void MustFit(TWalk& walk, HWND window, const std::string& text, HFONT font, int width, int height,
             int room) {
    // An empty text has nothing to fit.
    if (text.empty())
        return;
    const int painted = PaintedWidth(font, text);
    const int high = Extent(font, text).cy;
    // For example, a text that paints 60 wide with room 8 needs 68, so a control 66 wide is
    // reported.
    if (painted + room > width || high > height)
        Fault(walk, What(walk, window), InParent(window), text,
              "the text needs " + std::to_string(painted + room) + "x" + std::to_string(high) +
                  ", the control has " + std::to_string(width) + "x" + std::to_string(height));
}

// A disabled button's etched text is a picture of the text's own extent drawn twice, the second
// time 1 pixel right and down: what a glyph paints past the extent is lost.
void MustFitEtched(TWalk& walk, HWND window, const std::string& text, HFONT font, int width,
                   int room) {
    if (text.empty())
        return;
    const int extent = Extent(font, text).cx;
    const int painted = PaintedWidth(font, text);
    // If a glyph paints past the extent, that alone is a fault and the width is not checked.
    // Otherwise the check adds 1 for the shifted second copy: an extent of 40 with room 8 needs
    // 49.
    if (painted > extent)
        Fault(walk, What(walk, window), InParent(window), text,
              "disabled, its etched text keeps " + std::to_string(extent) + " pixels of the " +
                  std::to_string(painted) + " it paints");
    else if (extent + 1 + room > width)
        Fault(walk, What(walk, window), InParent(window), text,
              "disabled, its etched text needs " + std::to_string(extent + 1 + room) +
                  ", the control has " + std::to_string(width));
}

void CheckTabs(TWalk& walk, HWND tabs) {
    // TCM_GETITEMRECT gives each tab's rectangle in the tab control's client coordinates, which
    // makes it comparable with client.
    const RECT client = ClientOf(tabs);
    const HFONT font = FontOf(tabs);
    const int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        // At most 256 characters including the terminator are read, so longer captions are
        // measured cut off.
        item.cchTextMax = sizeof text;
        SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        RECT r{};
        SendMessageA(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        if (!Inside(r, client))
            Fault(walk, "tab", r, text, "the tab lies outside its tab control");
        // A tab's caption gets the same side room as a push button's.
        if (PaintedWidth(font, text) + kButtonMargin > r.right - r.left)
            Fault(walk, "tab", r, text, "the caption is wider than its tab");
    }
}

void CheckCombo(TWalk& walk, HWND combo) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    // If the combo box does not answer, it is skipped without a fault.
    if (!GetComboBoxInfo(combo, &info))
        return;
    const HFONT font = FontOf(combo);
    // rcItem is the field that shows the selected text, without the drop-down button, so the room
    // is 0.
    const int shown = info.rcItem.right - info.rcItem.left;
    MustFit(walk, combo, Text(combo), font, shown, info.rcItem.bottom - info.rcItem.top, 0);
    // The dropped list shows the items; it may be wider than the box.
    const int listWidth = static_cast<int>(SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0));
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    // Each item must fit beside the list's vertical scroll bar with 6 more pixels.
    const int room = GetSystemMetrics(SM_CXVSCROLL) + 6;
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
        // Empty items and CB_ERR (negative) lengths are skipped.
        if (length <= 0)
            continue;
        // The buffer has one more byte for the terminator that CB_GETLBTEXT writes, and it is
        // trimmed afterwards.
        std::string item(static_cast<std::size_t>(length) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        const int painted = PaintedWidth(font, item);
        if (painted + room > listWidth)
            Fault(walk, "ComboBox item", InParent(combo), item,
                  "the item needs " + std::to_string(painted + room) + ", the list is " +
                      std::to_string(listWidth) + " wide");
    }
}

void CheckList(TWalk& walk, HWND list) {
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    // An owner-drawn list without LBS_HASSTRINGS keeps no texts to measure.
    if ((style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS))
        return;
    const HFONT font = FontOf(list);
    const RECT client = ClientOf(list);
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    // Multi-column lists show each item in a column of their own.
    int width = client.right;
    if (style & LBS_MULTICOLUMN) {
        RECT item{};
        // In a multi-column list all columns are equally wide, so item 0's rectangle gives the
        // column width.
        SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        width = item.right - item.left;
    }
    if (count > 0) {
        const int rowHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        // With at least one item, a client area lower than one row shows no whole item.
        if (client.bottom < rowHeight)
            Fault(walk, What(walk, list), InParent(list), "",
                  "shows no whole item: " + std::to_string(client.bottom) +
                      " pixels high, an item needs " + std::to_string(rowHeight));
    }
    // An owner-drawn list with texts is a check list: its boxes stand before the texts.
    const int room = (style & LBS_OWNERDRAWFIXED) ? 2 + 18 : 2;
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageA(list, LB_GETTEXTLEN, i, 0);
        if (length <= 0)
            continue;
        std::string item(static_cast<std::size_t>(length) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        // The height is asked per item, so owner-drawn lists with variable rows are measured row
        // by row.
        const int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, i, 0));
        const int painted = PaintedWidth(font, item);
        const int high = Extent(font, item).cy;
        if (painted + room > width || high > height)
            Fault(walk, "ListBox item", InParent(list), item,
                  "the item needs " + std::to_string(painted + room) + "x" + std::to_string(high) +
                      ", its row is " + std::to_string(width) + "x" + std::to_string(height));
    }
}

// Each panel's text within its panel: the text stands 3 pixels in from the panel's edge, a
// pixel wide on each side, and the size grip covers the end of the last panel.
void CheckStatusBar(TWalk& walk, HWND bar) {
    const HFONT font = FontOf(bar);
    const RECT client = ClientOf(bar);
    // In simple mode the bar has a single panel, whatever SB_GETPARTS would report.
    const bool simple = SendMessageA(bar, SB_ISSIMPLE, 0, 0) != 0;
    const int parts = simple ? 1 : static_cast<int>(SendMessageA(bar, SB_GETPARTS, 0, 0));
    // With a size grip, text may reach only to the scroll bar width plus 1 pixel before the right
    // edge.
    const int end = (GetWindowLongA(bar, GWL_STYLE) & SBARS_SIZEGRIP)
                        ? client.right - GetSystemMetrics(SM_CXVSCROLL) - 1
                        : client.right;
    for (int i = 0; i < parts; ++i) {
        // The simple panel answers as panel 0.
        const WPARAM part = static_cast<WPARAM>(i);
        // The low word is the text length; the high word carries the panel's drawing flags.
        const int length = LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, part, 0));
        if (length <= 0)
            continue;
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        SendMessageA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        // Tabs only place the text.
        text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
        RECT r{};
        SendMessageA(bar, SB_GETRECT, part, reinterpret_cast<LPARAM>(&r));
        // The panel is cut at the grip. For example, a panel from 200 to 400 with the grip
        // starting at 383 shows 183 pixels.
        const int width = std::min<int>(r.right, end) - r.left;
        // 5 is the 3-pixel indent plus a pixel on each side. In the same way, 2 pixels of the
        // panel's height are not available to the text.
        const int needed = PaintedWidth(font, text) + 5;
        const int high = Extent(font, text).cy;
        if (needed > width || high > r.bottom - r.top - 2)
            Fault(walk, What(walk, bar) + " panel " + std::to_string(i), r, text,
                  "the text needs " + std::to_string(needed) + "x" + std::to_string(high) +
                      ", the panel shows " + std::to_string(width) + "x" +
                      std::to_string(r.bottom - r.top - 2));
    }
}

// Checks one visible child window. First it checks its place in the parent's client area, then the
// texts that its class shows.
void CheckWindow(TWalk& walk, HWND window) {
    const std::string cls = ClassOf(window);
    const HWND parent = GetParent(window);
    const RECT r = InParent(window);
    const RECT parentClient = ClientOf(parent);
    // A combo box's own parts stand where the box puts them.
    if (_stricmp(ClassOf(parent).c_str(), "ComboBox") != 0 && !Inside(r, parentClient))
        Fault(walk, What(walk, window), r, CaptionOf(walk, window),
              "lies outside the client area [0,0," + std::to_string(parentClient.right) + "," +
                  std::to_string(parentClient.bottom) + "] of its parent " + What(walk, parent));

    const RECT client = ClientOf(window);
    const HFONT font = FontOf(window);
    const std::string text = CaptionOf(walk, window);
    if (_stricmp(cls.c_str(), "Button") == 0) {
        // Only the kind bits of the style decide the room. For example, BS_LEFTTEXT does not
        // affect it.
        const LONG kind = GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
        const int room = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? kButtonMargin
                         : kind == BS_GROUPBOX                             ? kGroupCaptionRoom
                                                                           : kCheckRoom;
        MustFit(walk, window, text, font, client.right, client.bottom, room);
        // Group boxes are left out here. Every other disabled button must also keep its etched
        // caption whole.
        if (!IsWindowEnabled(window) && kind != BS_GROUPBOX)
            MustFitEtched(walk, window, text, font, client.right, room);
    } else if (cls == "TGroupBox") {
        MustFit(walk, window, text, font, client.right, client.bottom, kGroupCaptionRoom);
    } else if (cls == "TPanel") {
        MustFit(walk, window, text, font, client.right, client.bottom, 4);
    } else if (_stricmp(cls.c_str(), WC_TABCONTROLA) == 0) {
        CheckTabs(walk, window);
    } else if (_stricmp(cls.c_str(), STATUSCLASSNAMEA) == 0) {
        CheckStatusBar(walk, window);
    } else if (_stricmp(cls.c_str(), "ComboBox") == 0) {
        CheckCombo(walk, window);
    } else if (_stricmp(cls.c_str(), "ListBox") == 0) {
        CheckList(walk, window);
    } else if (_stricmp(cls.c_str(), "Edit") == 0 &&
               _stricmp(ClassOf(parent).c_str(), "ComboBox") != 0) {
        MustFit(walk, window, text, font, client.right, client.bottom, 2);
    }
}

// Where the label's painter draws, in the label's coordinates, without the clip its container
// sets: its box, and past it where the text does not fit.
RECT PaintedBox(TLabel& label) {
    // Ink up to 256 pixels beside and 128 pixels above or below the label is caught; ink farther
    // out is not seen.
    constexpr int kRoomX = 256;
    constexpr int kRoomY = 128;
    constexpr std::uint32_t kUnpainted = 0x010203;
    // For example, a label of 100x20 paints into a bitmap of 612x276.
    const int width = label.Width + 2 * kRoomX;
    const int height = label.Height + 2 * kRoomY;
    HDC dc = CreateCompatibleDC(nullptr);
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap = toolkit_detail::win::MakePixelBitmap(dc, width, height, pixels);
    RECT box{0, 0, label.Width, label.Height};
    // If no bitmap can be made, the label's own box is returned, so no fault is reported.
    if (!bitmap) {
        DeleteDC(dc);
        return box;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Every pixel starts as kUnpainted. Any pixel that holds another colour afterwards counts as
    // painted.
    std::fill_n(pixels, width * height, kUnpainted);
    // The viewport origin moves so that the label's 0,0 lands at pixel 256,128 and the margin
    // surrounds it.
    SetViewportOrgEx(dc, kRoomX, kRoomY, nullptr);
    toolkit_detail::win::PaintLabel(dc, label, RECT{0, 0, label.Width, label.Height});
    // GdiFlush makes sure the pending GDI drawing has reached the bitmap's pixels before they are
    // read.
    GdiFlush();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * width + x] & 0xFFFFFFu) != kUnpainted) {
                // The box starts as the label's own rectangle and only grows. For example, ink at
                // pixel x 250 sets left to 250 - 256 = -6.
                box.left = std::min<LONG>(box.left, x - kRoomX);
                box.right = std::max<LONG>(box.right, x - kRoomX + 1);
                box.top = std::min<LONG>(box.top, y - kRoomY);
                box.bottom = std::max<LONG>(box.bottom, y - kRoomY + 1);
            }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return box;
}

// The model's shown controls without a window of their own, the titles of its grids, and a
// grid's first row.
void CheckPainted(TWalk& walk, TWinControl& container, HWND window) {
    const RECT client = ClientOf(window);
    for (int i = 0; i < container.ControlCount(); ++i) {
        TControl* control = container.Controls(i);
        // A hidden control is skipped together with everything on it.
        if (!control->Visible)
            continue;
        if (auto* child = dynamic_cast<TWinControl*>(control)) {
            HWND w = WindowOf(*child);
            // A visible windowed model without a window is reported at the model's bounds.
            if (!w)
                Fault(walk, std::string(child->ClassName()) + " " + child->Name,
                      RECT{child->Left, child->Top, child->Left + child->Width,
                           child->Top + child->Height},
                      child->Caption, "has no window where the model has it");
            else if (IsWindowVisible(w))
                CheckPainted(walk, *child, w);
            continue;
        }
        // A graphic control's place comes from the model, in its container's client coordinates.
        const RECT r{control->Left, control->Top, control->Left + control->Width,
                     control->Top + control->Height};
        const std::string what = std::string(control->ClassName()) + " " + control->Name;
        const std::string text = control->Caption;
        if (!Inside(r, client))
            Fault(walk, what, r, text,
                  "lies outside the client area [0,0," + std::to_string(client.right) + "," +
                      std::to_string(client.bottom) + "] of " + container.Name);
        if (auto* speed = dynamic_cast<TSpeedButton*>(control); speed && !text.empty()) {
            // Its caption stands inside a frame of 2 pixels unless the button is flat.
            const HFONT font = MakeFont(speed->Font);
            const int needed = PaintedWidth(font, text) + (speed->Flat ? 0 : 4);
            const int high = Extent(font, text).cy;
            DeleteObject(font);
            if (needed > control->Width || high > control->Height)
                Fault(walk, what, r, text,
                      "the text needs " + std::to_string(needed) + "x" + std::to_string(high) +
                          ", the button has " + std::to_string(control->Width) + "x" +
                          std::to_string(control->Height));
        }
        // Only labels with a caption have ink to check.
        if (text.empty() || !dynamic_cast<TLabel*>(control))
            continue;
        const RECT ink = PaintedBox(*static_cast<TLabel*>(control));
        if (!Inside(ink, RECT{0, 0, control->Width, control->Height}))
            Fault(walk, what, r, text,
                  "the text paints [" + std::to_string(ink.left) + "," + std::to_string(ink.top) +
                      "," + std::to_string(ink.right) + "," + std::to_string(ink.bottom) +
                      "], the label has " + std::to_string(control->Width) + "x" +
                      std::to_string(control->Height));
    }
    // The title check applies only to string grids with fixed rows.
    if (auto* grid = dynamic_cast<TStringGrid*>(&container); grid && grid->FixedRows > 0) {
        // Every column's title as if scrolled into view: a title is whole or "...".
        // The grid paints with the model's font.
        const HFONT font = MakeFont(grid->Font);
        for (int col = 0; col < grid->ColCount; ++col) {
            const std::string title = grid->Cells(col, 0);
            const int needed = PaintedWidth(font, title) + kCellMargin;
            // For example, a title 70 wide needs 74, so a column 72 wide is reported.
            if (!title.empty() && needed > grid->ColWidths(col))
                Fault(walk, "title of " + grid->Name, grid->CellRect(col, 0), title,
                      "the title needs " + std::to_string(needed) + ", its column is " +
                          std::to_string(grid->ColWidths(col)));
        }
        DeleteObject(font);
    }
    // With 1 fixed row 24 high and a client 100 high, 100 - 25 = 75 pixels remain, which is enough
    // for a row of 25.
    if (auto* grid = dynamic_cast<TCustomGrid*>(&container);
        grid && grid->RowCount > grid->FixedRows) {
        // Below the fixed rows at least one whole row, each row with its grid line.
        const int rows = client.bottom - grid->FixedRows * (grid->DefaultRowHeight + 1);
        // A negative amount is reported as 0.
        if (rows < grid->DefaultRowHeight + 1)
            Fault(walk, What(walk, window), InParent(window), "",
                  "shows no whole row: " + std::to_string(std::max(0, rows)) +
                      " pixels below its titles, a row needs " +
                      std::to_string(grid->DefaultRowHeight + 1));
    }
}

std::string ShotFolder() {
    const char* folder = std::getenv("LAYOUT_SCREENSHOTS");
    // If the variable is missing or empty, the screenshots go to TestFolder.
    if (!folder || !*folder)
        return TestFolder();
    std::string path = folder;
    // An absolute Unix path is taken through Wine's Z: drive.
    if (path[0] == '/')
        path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    // The result is not checked, so a folder that already exists is simply used.
    CreateDirectoryA(path.c_str(), nullptr);
    return path + "\\";
}

} // namespace

// A form's window is its handle, and only once the handle exists. Any other control's window is
// searched among its parent's child windows: it is one whose left, top and width match the
// model's.
HWND WindowOf(TWinControl& control) {
    if (auto* form = dynamic_cast<TCustomForm*>(&control))
        return form->HandleAllocated() ? form->Handle() : nullptr;
    if (!control.GetParent())
        return nullptr;
    HWND parent = WindowOf(*control.GetParent());
    if (!parent)
        return nullptr;
    // Pages of a page control stand in one place: the one shown is the model's shown one.
    HWND first = nullptr;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const RECT r = InParent(w);
        if (r.left == control.GetLeft() && r.top == control.GetTop() &&
            r.right - r.left == control.GetWidth()) {
            // When several windows share the place, as pages do, the one whose visibility matches
            // the model's is taken. Inside a hidden parent, the first match is taken.
            if ((IsWindowVisible(w) != FALSE) == control.GetVisible() || !IsWindowVisible(parent))
                return w;
            if (!first)
                first = w;
        }
    }
    // If no visibility matched, the first window at the place is returned; if no window matched at
    // all, nullptr is returned.
    return first;
}

std::vector<std::string> LayoutFaults(TCustomForm& form) {
    std::vector<std::string> faults;
    HWND top = form.Handle();
    TWalk walk{&faults, {}};
    // The models are mapped before any check, so that What and CaptionOf can name the windows.
    MapModels(walk, form);
    RECT outer{};
    GetWindowRect(top, &outer);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The whole window, frame included, must lie on the primary screen.
    if (!Inside(outer, screen))
        Fault(walk, ClassOf(top), outer, Text(top), "the window lies outside the screen");
    // EnumChildWindows visits descendants at every depth. IsWindowVisible is false for a window
    // under a hidden ancestor, so windows on hidden pages are not checked.
    EnumChildWindows(
        top,
        [](HWND w, LPARAM p) -> BOOL {
            if (IsWindowVisible(w))
                CheckWindow(*reinterpret_cast<TWalk*>(p), w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    // The windowless controls are checked last, so their faults follow those of the windows.
    CheckPainted(walk, form, top);
    return faults;
}

// Copies the window's screen rectangle as a bitmap: pixel x,y of the file is screen pixel r.left +
// x, r.top + y. Whatever covers the window on screen is therefore in the picture as well.
std::string KeepScreenshot(HWND window, const std::string& name) {
    RECT r{};
    GetWindowRect(window, &r);
    const Pixels screen(GetDesktopWindow());
    const std::string path = ShotFolder() + name + ".bmp";
    WriteBitmap(path, r.right - r.left, r.bottom - r.top,
                [&](int x, int y) { return screen.At(r.left + x, r.top + y); });
    return path;
}

} // namespace wine_test
