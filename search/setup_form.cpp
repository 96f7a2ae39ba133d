// The search window and its handlers: one worker at a time, waited for before the table goes.
#include "setup_form.h"

#include "command_line.h"
#include "cp1251.h"
#include "program_folder.h"
#include "search_results.h"
#include "search_state.h"
#include "search_texts.h"
#include "search_time.h"
#include "setup_layout.h"

#include <windows.h>

// Global pointer to the window; the destructor sets it back to null only while it still points at
// the object being destroyed, so a newer window stored here is left alone.
TFSetup* FSetup = nullptr;

namespace {

// Both keywords are converted at compile time into code page 1251 bytes, and their c_str()
// pointers are handed to the help properties below.
constexpr auto kHelpKeyword = cp1251::Literal("Поиск поддерживаемых программ");
constexpr auto kCancelKeyword = cp1251::Literal("Выход из программы без сохранения параметров");

// Every button sits at x 8 with a 75 by 25 size, which leaves 8 pixels free on each side of the
// 91-pixel column; the callers step the top by 32, giving 8, 40, 72 and 104.
TButton* NewButton(TFSetup* form, TWinControl* parent, const char* name, int top, int help,
                   const char* caption, const char* hint) {
    auto* button = new TButton(form);
    button->Name = name;
    button->Parent = parent;
    button->SetBounds(8, top, 75, 25);
    button->HelpContext = help;
    button->Caption = caption;
    button->Hint = hint;
    return button;
}

} // namespace

TFSetup::TFSetup(TComponent* owner) : TForm(owner) {
    Name = "FSetup";
    Caption = "FSetup";
    BorderIcons = TBorderIcons{biSystemMenu, biHelp};
    // Wide enough for the last status panel to hold each hint and the search time beside the
    // three 100-pixel count panels: at 400 it shows 72 pixels, the longest hint needs 250.
    Constraints.MinWidth = 578;
    // High enough for the button column beside the grid: four buttons do not fit at 210.
    Constraints.MinHeight = 264;
    Font.Name = "Arial";
    Font.Height = -11;
    Position = poDesktopCenter;
    ShowHint = true;
    HelpFile = "\\Help\\OXU_DU.hlp";
    HelpKeyword = kHelpKeyword.c_str();
    ClientWidth = 635;
    ClientHeight = 377;
    // Shown when the application creates it.
    Visible = true;

    StatusBar = new TStatusBar(this);
    StatusBar->Name = "StatusBar";
    StatusBar->Parent = this;
    StatusBar->HelpContext = 45;
    // Four panels of 100 pixels; this file writes the search time and the application hint only
    // into panel 3, and SetStatus lets callers fill any panel by index.
    for (int i = 0; i < 4; ++i)
        StatusBar->Panels.Add()->Width = 100;
    StatusBar->PanelsChanged();

    pnlBottom = new TPanel(this);
    pnlBottom->Name = "pnlBottom";
    pnlBottom->Parent = this;
    pnlBottom->Align = alBottom;
    pnlBottom->Height = 41;
    pnlBottom->Caption = "";
    lblAppl = new TLabel(this);
    lblAppl->Name = "lblAppl";
    lblAppl->Parent = pnlBottom;
    lblAppl->Align = alClient;
    lblAppl->Caption = "";
    chbCheckStart = new TCheckBox(this);
    chbCheckStart->Name = "chbCheckStart";
    chbCheckStart->Parent = pnlBottom;
    chbCheckStart->SetBounds(8, 2, 300, 17);
    chbCheckStart->HelpContext = 46;
    chbCheckStart->Caption = "lbl_teststart";
    chbCheckStart->Hint = "hnt_teststart";

    pnlTop = new TPanel(this);
    pnlTop->Name = "pnlTop";
    pnlTop->Parent = this;
    pnlTop->Align = alTop;
    pnlTop->Height = 40;
    pnlTop->Caption = "";
    lbl_CheckedDrvs = new TLabel(this);
    lbl_CheckedDrvs->Name = "lbl_CheckedDrvs";
    lbl_CheckedDrvs->Parent = pnlTop;
    lbl_CheckedDrvs->Align = alTop;
    lbl_CheckedDrvs->Caption = "lbl_checkeddrvs";
    lbl_CheckedDrvs->Hint = "hnt_checkeddrvs";
    clbDrives = new TCheckListBox(this);
    clbDrives->Name = "clbDrives";
    clbDrives->Parent = pnlTop;
    clbDrives->Align = alClient;

    pnlButtons = new TPanel(this);
    pnlButtons->Name = "pnlButtons";
    pnlButtons->Parent = this;
    pnlButtons->Align = alRight;
    pnlButtons->Width = 91;
    pnlButtons->Caption = "";
    btnSearch = NewButton(this, pnlButtons, "btnSearch", 8, 40, "btn_search", "hnt_applsearch");
    btnStop = NewButton(this, pnlButtons, "btnStop", 40, 41, "btn_stop", "hnt_applsearchstop");
    // Stop and OK stay off until a search starts; SearchThreadTerminate turns OK on when the
    // search thread ends.
    btnStop->Enabled = false;
    btnOK = NewButton(this, pnlButtons, "btnOK", 72, 42, "btn_ok", "hnt_btnok");
    btnOK->Enabled = false;
    btnCancel = NewButton(this, pnlButtons, "btnCancel", 104, 43, "btn_cancel", "hnt_btncancel");
    btnCancel->HelpKeyword = kCancelKeyword.c_str();

    stgAppl = new TStringGrid(this);
    stgAppl->Name = "stgAppl";
    stgAppl->Parent = this;
    stgAppl->Align = alClient;
    stgAppl->HelpContext = 44;
    stgAppl->Hint = "hnt_searchedappl";
    stgAppl->ColCount = 3;
    stgAppl->FixedCols = 0;
    // Row 0 holds the column titles set in FormCreate, which leaves one data row; btnSearchClick
    // returns the grid to this two-row state before each search.
    stgAppl->RowCount = 2;
    stgAppl->SetColWidths(0, 83);
    stgAppl->SetColWidths(1, 73);
    stgAppl->SetColWidths(2, 338);
    stgAppl->Options << goRowSelect << goColSizing;

    Timer = new TTimer(this);
    Timer->Name = "Timer";
    // The timer stays off in an ordinary run; FormCreate turns it on for an unattended start and
    // FormClose for a close that must wait, and each tick then polls once a second.
    Timer->Enabled = false;
    Timer->Interval = 1000;
    ApplicationEvents1 = new TApplicationEvents(this);
    ApplicationEvents1->Name = "ApplicationEvents1";

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    btnSearch->OnClick = [this](TObject* s) { btnSearchClick(s); };
    btnStop->OnClick = [this](TObject* s) { btnStopClick(s); };
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    chbCheckStart->OnClick = [this](TObject* s) { chbCheckStartClick(s); };
    Timer->OnTimer = [this](TObject* s) { TimerTimer(s); };
    ApplicationEvents1->OnHint = [this](TObject* s) { ApplicationEvents1Hint(s); };
}

TFSetup::~TFSetup() {
    // The stop flag is raised before EndWorker so the wait ends when the thread sees it, rather
    // than when the whole search completes.
    Search.StopSearch = 1;
    EndWorker();
    if (FSetup == this)
        FSetup = nullptr;
}

void TFSetup::FormCreate(TObject*) {
    // Scales by the screen's density over 96, so at 120 dots per inch every size grows by 120/96 =
    // 1.25 before ReadWriteFormLayout runs.
    if (Screen && Screen->PixelsPerInch() != 96)
        ScaleBy(96, Screen->PixelsPerInch());
    ReadWriteFormLayout(*this, true);
    stgAppl->Cells(0, 0) = GetLangText("Labels", "lbl_title");
    stgAppl->Cells(1, 0) = GetLangText("Labels", "lbl_clsname");
    stgAppl->Cells(2, 0) = GetLangText("Labels", "lbl_applpath");
    // The check box is usable only when ReadExtOptions reports true for config.ini in the program
    // folder.
    chbCheckStart->Enabled = ReadExtOptions(ProgramFolder() + "\\config.ini");
    // Help and usage end the program before the window is made.
    if (ReadCommandLine() == TStartMode::Unattended) {
        // AutoStart and the timer make the first tick start the search; unattended_ also makes a
        // failed save close the window.
        AutoStart = true;
        unattended_ = true;
        Timer->Enabled = true;
    }
    FillDriveList(clbDrives->Items);
    // Every drive starts checked, and one column per drive (4 columns for 4 drives) lays them side
    // by side in one row.
    for (int i = 0; i < clbDrives->Items.Count(); ++i)
        clbDrives->SetChecked(i, true);
    clbDrives->Columns = clbDrives->Items.Count();
}

void TFSetup::FormClose(TObject*, TCloseAction& Action) {
    // While a question box is open for the search, the close is refused: the search is told to
    // stop, and the timer calls Close again each second until the thread has ended.
    if (servingWorker_ > 0) {
        Search.StopSearch = 1;
        closePending_ = true;
        Timer->Enabled = true;
        Action = caNone;
        return;
    }
    // closed_ is set first so that timer ticks arriving during the wait below do nothing; the
    // thread must end before the table is cleared.
    closed_ = true;
    Timer->Enabled = false;
    Search.StopSearch = 1;
    EndWorker();
    Search.Table.clear();
    Search.Table.shrink_to_fit();
    Search.ApplCount = 0;
    ReadWriteFormLayout(*this, false);
}

bool TFSetup::WorkerRunning() const {
    // False both when no thread was made and when it has finished.
    return worker_ && !worker_->Finished();
}

void TFSetup::EndWorker() {
    // Waits for an unfinished thread before destroying it; with no thread it returns at once, so a
    // second call does nothing.
    if (!worker_)
        return;
    if (!worker_->Finished())
        worker_->WaitFor();
    worker_.reset();
}

void TFSetup::btnSearchClick(TObject*) {
    // No new search starts while a question box is still open for the current one.
    if (servingWorker_ > 0)
        return;
    if (WorkerRunning()) {
        // A search still running goes on; a stopped one finishing is waited for.
        if (Search.StopSearch == 0)
            return;
        EndWorker();
    }
    // Destroys a thread that already finished without being waited for.
    worker_.reset();
    stgAppl->RowCount = 2;
    stgAppl->ClearRow(1);
    for (int panel = 0; panel < 4; ++panel)
        StatusBar->Panels.Items(panel)->Text.clear();
    StatusBar->PanelsChanged();
    PrepareDriveTable(*clbDrives);
    Search.FirstSearch = false;
    btnSearch->Enabled = false;
    btnOK->Enabled = false;
    btnStop->Enabled = true;
    chbCheckStart->Visible = false;
    // Cleared before the thread is resumed, because TimerTimer and btnSearchClick read a nonzero
    // flag as a search that is over or stopping.
    Search.StopSearch = 0;
    // The base Repaint shows the cleared grid and status before the search begins.
    TForm::Repaint();
    startTime_ = TimeOfDayMilliseconds();
    // Made suspended so that OnTerminate is attached before the thread can run and finish.
    worker_ = std::make_unique<TSearchThread>(true, *this);
    worker_->OnTerminate = [this](TObject* s) { SearchThreadTerminate(s); };
    worker_->Resume();
}

// Runs when the thread ends, whether it finished or was stopped; setting the flag lets a timer
// tick see the search as done, and panel 3 gets the time since startTime_.
void TFSetup::SearchThreadTerminate(TObject*) {
    btnSearch->Enabled = true;
    btnOK->Enabled = true;
    btnStop->Enabled = false;
    chbCheckStart->Visible = true;
    Search.StopSearch = 1;
    StatusBar->Panels.Items(3)->Text =
        GetLangText("Msg", "msg_searchtime") + ElapsedText(startTime_, TimeOfDayMilliseconds());
    StatusBar->PanelsChanged();
}

void TFSetup::btnStopClick(TObject*) {
    // Only asks the thread to stop and does not wait for it. OK and the check box come back in
    // SearchThreadTerminate, and a search clicked before then waits for this one in
    // btnSearchClick.
    Search.StopSearch = 1;
    btnSearch->Enabled = true;
    btnStop->Enabled = false;
}

// Returns true only when the window was asked to close: on an empty table without saving, or after
// every file was written. It returns false while a question box is open or when any file failed.
bool TFSetup::SaveResults() {
    if (servingWorker_ > 0)
        return false;
    // The table is the worker's until it ended.
    EndWorker();
    if (Search.Table.empty()) {
        Close();
        return true;
    }
    // The message boxes below run their own message loop, so timer ticks can arrive; saving_ makes
    // TimerTimer return at once until the boxes are answered.
    saving_ = true;
    const std::vector<std::string> failed = SaveSearchResults(ProgramFolder());
    const std::string title = Application ? Application->Title() : std::string();
    // One error box for each path that SaveSearchResults could not write.
    for (const std::string& path : failed) {
        const std::string text = GetLangText("Msg", "err_savefile") + path;
        Application->MessageBox(text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    }
    saving_ = false;
    if (!failed.empty())
        return false;
    Close();
    return true;
}

void TFSetup::btnOKClick(TObject*) {
    SaveResults();
}

void TFSetup::btnCancelClick(TObject*) {
    // Cancel leaves without SaveResults; FormClose then discards the table.
    Search.StopSearch = 1;
    Close();
}

void TFSetup::chbCheckStartClick(TObject*) {
    Search.TestStart = chbCheckStart->Checked() ? 1 : 0;
}

void TFSetup::ApplicationEvents1Hint(TObject*) {
    // The hint goes into panel 3, the panel that also shows the search time, so a hint replaces
    // that time.
    StatusBar->Panels.Items(3)->Text = Application ? Application->Hint() : std::string();
    StatusBar->PanelsChanged();
}

void TFSetup::TimerTimer(TObject*) {
    // Does nothing while save boxes are open or after the window has closed.
    if (saving_ || closed_)
        return;
    if (closePending_) {
        // Retries the refused close once the thread has ended.
        if (!WorkerRunning())
            Close();
        return;
    }
    if (AutoStart) {
        // A one-time start; the timer is off during btnSearchClick and is turned back on at the
        // end of this tick.
        AutoStart = false;
        Timer->Enabled = false;
        btnSearchClick(this);
    }
    // Only an unattended run reaches here, since in an ordinary run the timer is on only for a
    // pending close, which returned above. A set flag with no thread means the search is over;
    // right after the auto-start the flag is 0, so a later tick saves.
    if (Search.StopSearch != 0 && !WorkerRunning()) {
        // Unattended, a save that failed ends the run once its boxes are answered.
        if (!SaveResults() && unattended_)
            Close();
    }
    // Keeps polling after the auto-start turned the timer off, but never once the window has
    // closed.
    if (!closed_ && !Timer->Enabled())
        Timer->Enabled = true;
}

// SetRowCount, SetCell, ShowFolder and SetStatus write straight to the grid, label and status bar;
// SetStatus takes a panel index from 0 to 3.
void TFSetup::SetRowCount(int rows) {
    stgAppl->RowCount = rows;
}

void TFSetup::SetCell(int column, int row, const std::string& text) {
    stgAppl->Cells(column, row) = text;
}

void TFSetup::ShowFolder(const std::string& path) {
    lblAppl->Caption = path;
    // Repaints the label at once, so the folder shows without waiting for the next paint message.
    lblAppl->Repaint();
}

void TFSetup::SetStatus(int panel, const std::string& text) {
    StatusBar->Panels.Items(panel)->Text = text;
    StatusBar->PanelsChanged();
}

bool TFSetup::AskYesNo(const std::string& caption, const std::string& text) {
    // The count stays above zero while the box is open, and FormClose, btnSearchClick and
    // SaveResults refuse to act meanwhile; any answer but Yes gives false.
    ++servingWorker_;
    const int answer =
        Application->MessageBox(text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION);
    --servingWorker_;
    return answer == IDYES;
}

void TFSetup::Repaint() {
    TForm::Repaint();
}
