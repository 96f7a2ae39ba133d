// The settings dialog's form resource: its components with their design-time properties and
// the wiring of their handlers.
#include "config_form.h"

#include "dialog_common.h"
#include "keyword_lists.h"
#include "osd.h"
#include "program_pictures.h"

namespace {

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                  int left, int top) {
    auto* l = Make<TLabel>(owner, parent, name);
    l->Caption = caption;
    l->SetBounds(left, top, 120, 13);
    return l;
}

// Every track bar spans left 40 to 260, which leaves room for a min label at 8 and a color panel
// from 268 inside a 320-wide group box; only the top changes from bar to bar.
TTrackBar* MakeTrackBar(TComponent* owner, TWinControl* parent, const char* name, const char* hint,
                        int help, int min, int max, int position, int frequency, int top) {
    auto* t = Make<TTrackBar>(owner, parent, name);
    t->SetBounds(40, top, 220, 25);
    t->Hint = hint;
    t->HelpContext = help;
    t->Max = max;
    t->Min = min;
    // Position is assigned after both bounds, so it is taken against the final range: for trbAlpha
    // that is 220 within 50 to 255.
    t->Position = position;
    t->Frequency = frequency;
    return t;
}

// Check boxes share left 8 and a width of 280; the visual-effects box stacks them 18 apart, from
// top 16 down to 106.
TCheckBox* MakeCheckBox(TComponent* owner, TWinControl* parent, const char* name,
                        const char* caption, const char* hint, int help, int top) {
    auto* c = Make<TCheckBox>(owner, parent, name);
    c->SetBounds(8, top, 280, 17);
    c->Caption = caption;
    c->Hint = hint;
    c->HelpContext = help;
    return c;
}

// Color panels sit at left 268 and are 40 wide, so their right edge at 308 stays inside a 320-wide
// group box; each starts with the same caption and color.
TPanel* MakeColorPanel(TComponent* owner, TWinControl* parent, const char* name, int top) {
    auto* p = Make<TPanel>(owner, parent, name);
    p->SetBounds(268, top, 40, 25);
    p->Caption = "lbl_color";
    p->Color = 11466791;
    p->BevelOuter = bvLowered;
    return p;
}

// Every button gets left 4 in the 91-wide button column, so an 84-wide button ends 3 pixels short
// of the column's right edge.
TButton* MakeButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                    int top) {
    auto* b = Make<TButton>(owner, parent, name);
    // As wide as the column allows: the longest caption ("btn_default"), etched when the button
    // is disabled, needs it.
    b->SetBounds(4, top, 84, 25);
    b->Caption = caption;
    return b;
}

// Setting PageControl adds the sheet after those already in pages, so the order of the MakeSheet
// calls below gives the page indices 0 to 4 that the header's page comments use.
TTabSheet* MakeSheet(TComponent* owner, TPageControl* pages, const char* name, const char* caption,
                     int help) {
    auto* sheet = new TTabSheet(owner);
    sheet->Name = name;
    sheet->PageControl = pages;
    sheet->Caption = caption;
    sheet->HelpContext = help;
    return sheet;
}

// T defaults to TStringGrid; stgAppl passes TApplGrid so that its override of StoreEditText takes
// effect.
template <class T = TStringGrid>
T* MakeGrid(TComponent* owner, TWinControl* parent, const char* name, int cols, int help) {
    auto* g = Make<T>(owner, parent, name);
    g->Align = alClient;
    g->ColCount = cols;
    g->FixedCols = 0;
    // RowCount goes to 2 before FixedRows is set to 1, because the fixed rows must stay fewer than
    // all rows; a grid starts as one title row and one empty data row.
    g->RowCount = 2;
    g->FixedRows = 1;
    g->HelpContext = help;
    // Every grid made here allows editing and column sizing; the command and function grids add
    // row moving afterwards.
    g->Options << goEditing << goColSizing;
    return g;
}

} // namespace

// Builds every component in code with the dialog as owner, sets the dialog to open on page 0, and
// wires all handlers last.
TFConfig::TFConfig(TComponent* owner) : TConfigDialog(owner) {
    Name = "FConfig";
    Caption = "FConfig";
    Width = 680;
    Height = 492;
    // The minimum height equals the design height of 492, so the dialog can narrow from 680 to 580
    // but never get shorter than its laid-out height.
    Constraints.MinWidth = 580;
    Constraints.MinHeight = 492;
    AlphaBlend = true;
    // Only the system menu and help icons appear in the title bar.
    BorderIcons = TBorderIcons{biSystemMenu, biHelp};
    Position = poDesktopCenter;
    ShowHint = true;
    Font.Name = "Arial";
    Font.Height = -11;

    // A single simple panel; the same bar is handed to MakeHintEvents near the end.
    StatusBar = Make<TStatusBar>(this, this, "StatusBar");
    StatusBar->SimplePanel = true;

    panGeneralButtons = Make<TPanel>(this, this, "panGeneralButtons");
    panGeneralButtons->Align = alRight;
    // The button column docks right, and pcConfig, created after it with alClient, fills the width
    // that remains.
    panGeneralButtons->Width = 91;
    panGeneralButtons->Caption = "";
    panGeneralButtons->BevelOuter = bvNone;
    // Ok and Cancel sit 32 apart at tops 30 and 62; Add, Del and Default follow at 126, 158 and
    // 190 after a wider gap.
    btnOk = MakeButton(this, panGeneralButtons, "btnOk", "btn_ok", 30);
    // Default makes Enter press Ok, and Cancel below makes Escape press btnCancel.
    btnOk->Default = true;
    btnOk->Hint = "hnt_btnok";
    btnCancel = MakeButton(this, panGeneralButtons, "btnCancel", "btn_cancel", 62);
    btnCancel->Cancel = true;
    btnCancel->Hint = "hnt_btncancel";
    btnAdd = MakeButton(this, panGeneralButtons, "btnAdd", "btn_add", 126);
    btnDel = MakeButton(this, panGeneralButtons, "btnDel", "btn_del", 158);
    btnDefault = MakeButton(this, panGeneralButtons, "btnDefault", "btn_default", 190);

    pcConfig = Make<TPageControl>(this, this, "pcConfig");
    pcConfig->Align = alClient;

    // Page 0: the interface.
    pOutput = MakeSheet(this, pcConfig, "pOutput", "lbl_output", 33);
    imgOutput = Make<TImage>(this, pOutput, "imgOutput");
    // Laid out to fit the page at the dialog's least size.
    imgOutput->SetBounds(8, 8, 128, 96);
    imgOutput->Stretch = true;
    // The picture is looked up under "output"; Assign copies it into the image, so the local
    // bitmap may end with the constructor.
    TBitmap outputPicture;
    outputPicture.LoadFromBytes(ProgramPicture("output"));
    imgOutput->Picture.Bitmap.Assign(outputPicture);
    lblOutput = Make<TLabel>(this, pOutput, "lblOutput");
    // The prompt label fills the left column under the 96-high picture and wraps at 128 pixels.
    lblOutput->SetBounds(8, 112, 128, 290);
    lblOutput->Caption = "lbl_outputprompt";
    lblOutput->WordWrap = true;

    // The four group boxes on this page stack without gaps, each top being the previous top plus
    // its height: 0+84, 84+102 and 186+160 give 346 for the mouse box.
    grbTime = Make<TGroupBox>(this, pOutput, "grbTime");
    grbTime->SetBounds(144, 0, 320, 84);
    grbTime->Caption = "lbl_currenttime";
    chbConstTime =
        MakeCheckBox(this, grbTime, "chbConstTime", "lbl_consttime", "hnt_chbconsttime", 3, 16);
    lblTimeSize = MakeLabel(this, grbTime, "lblTimeSize", "lbl_timewndsize", 8, 36);
    lblMinTimeSize = MakeLabel(this, grbTime, "lblMinTimeSize", "lbl_min", 8, 56);
    lblMaxTimeSize = MakeLabel(this, grbTime, "lblMaxTimeSize", "lbl_max", 262, 36);
    // The three size bars share the range 12 to 150, all start at 150 and mark every 10th step.
    trbTimeSize =
        MakeTrackBar(this, grbTime, "trbTimeSize", "hnt_trbtimesize", 4, 12, 150, 150, 10, 52);
    panTimeColor = MakeColorPanel(this, grbTime, "panTimeColor", 52);

    grbInfo = Make<TGroupBox>(this, pOutput, "grbInfo");
    grbInfo->SetBounds(144, 84, 320, 102);
    grbInfo->Caption = "lbl_infownd";
    lblTxtSize = MakeLabel(this, grbInfo, "lblTxtSize", "lbl_txtwndsize", 8, 16);
    lblMinTxtSize = MakeLabel(this, grbInfo, "lblMinTxtSize", "lbl_min", 8, 36);
    lblMaxTxtSize = MakeLabel(this, grbInfo, "lblMaxTxtSize", "lbl_max", 262, 16);
    trbTxtSize =
        MakeTrackBar(this, grbInfo, "trbTxtSize", "hnt_trbtxtsize", 5, 12, 150, 150, 10, 30);
    panInfoColor = MakeColorPanel(this, grbInfo, "panInfoColor", 30);
    lblBarSize = MakeLabel(this, grbInfo, "lblBarSize", "lbl_barwndsize", 8, 58);
    lblMinBarSize = MakeLabel(this, grbInfo, "lblMinBarSize", "lbl_min", 8, 78);
    lblMaxBarSize = MakeLabel(this, grbInfo, "lblMaxBarSize", "lbl_max", 262, 58);
    trbBarSize =
        MakeTrackBar(this, grbInfo, "trbBarSize", "hnt_trbbarsize", 6, 12, 150, 150, 10, 72);
    panBarColor = MakeColorPanel(this, grbInfo, "panBarColor", 72);

    grbVisualEffects = Make<TGroupBox>(this, pOutput, "grbVisualEffects");
    grbVisualEffects->SetBounds(144, 186, 320, 160);
    grbVisualEffects->Caption = "lbl_visualeffect";
    chbCmdText =
        MakeCheckBox(this, grbVisualEffects, "chbCmdText", "lbl_cmdtext", "hnt_chbcmdtext", 7, 16);
    chbTimerSound = MakeCheckBox(this, grbVisualEffects, "chbTimerSound", "lbl_timersound",
                                 "hnt_timersound", 7, 34);
    chbRegions =
        MakeCheckBox(this, grbVisualEffects, "chbRegions", "lbl_regions", "hnt_chbregions", 7, 52);
    chbAnimation = MakeCheckBox(this, grbVisualEffects, "chbAnimation", "lbl_animation",
                                "hnt_chbanimation", 8, 70);
    chbInfoBackGround = MakeCheckBox(this, grbVisualEffects, "chbInfoBackGround", "lbl_background",
                                     "hnt_chbinfobackground", 9, 88);
    chbAlpha =
        MakeCheckBox(this, grbVisualEffects, "chbAlpha", "lbl_alphablend", "hnt_chbalpha", 10, 106);
    lblMinAlpha = MakeLabel(this, grbVisualEffects, "lblMinAlpha", "lbl_min", 8, 130);
    lblMaxAlpha = MakeLabel(this, grbVisualEffects, "lblMaxAlpha", "lbl_max", 262, 130);
    trbAlpha =
        MakeTrackBar(this, grbVisualEffects, "trbAlpha", "hnt_trbalpha", 10, 50, 255, 220, 10, 126);

    GroupBox1 = Make<TGroupBox>(this, pOutput, "GroupBox1");
    GroupBox1->SetBounds(144, 346, 320, 64);
    GroupBox1->Caption = "lbl_mouse";
    lblMSpeedUp = MakeLabel(this, GroupBox1, "lblMSpeedUp", "lbl_mouspeedup", 8, 16);
    lblMinMSpeedUp = MakeLabel(this, GroupBox1, "lblMinMSpeedUp", "lbl_min", 8, 36);
    lblMinMSpeedUp->Hint = "htn_lblminmspeedup";
    lblMaxMSpeedUp = MakeLabel(this, GroupBox1, "lblMaxMSpeedUp", "lbl_max", 262, 36);
    lblMaxMSpeedUp->Hint = "hnt_lblmaxmspeedup";
    trbMSpeedUp =
        MakeTrackBar(this, GroupBox1, "trbMSpeedUp", "hnt_trbmspeedup", 10, 0, 20, 3, 1, 32);

    // Page 1: the codes.
    pCode = MakeSheet(this, pcConfig, "pCode", "lbl_keycode", 34);
    // A 20-high header above the code list holds two 200-wide panels that title the list's two
    // columns.
    auto* codeHeader = Make<TPanel>(this, pCode, "panCodeHeader");
    codeHeader->Align = alTop;
    codeHeader->Height = 20;
    codeHeader->Caption = "";
    codeHeader->BevelOuter = bvNone;
    panCodeButton = Make<TPanel>(this, codeHeader, "panCodeButton");
    panCodeButton->SetBounds(0, 0, 200, 20);
    panCodeButton->Caption = "lbl_rcbutton";
    panCodeValue = Make<TPanel>(this, codeHeader, "panCodeValue");
    panCodeValue->SetBounds(200, 0, 200, 20);
    panCodeValue->Caption = "lbl_keycode";
    auto* codeButtons = Make<TPanel>(this, pCode, "panCodeButtons");
    codeButtons->Align = alBottom;
    codeButtons->Height = 41;
    codeButtons->Caption = "";
    codeButtons->BevelOuter = bvNone;
    btnReconfig = MakeButton(this, codeButtons, "btnReconfig", "btn_reconfig", 8);
    // Re-bounds the button made at top 8 to a width of 120 in place of MakeButton's 84.
    btnReconfig->SetBounds(8, 8, 120, 25);
    btnReconfig->Hint = "hnt_reconfig";
    btnReconfig->HelpContext = 12;
    vleCode = Make<TValueListEditor>(this, pCode, "vleCode");
    vleCode->Align = alClient;
    vleCode->HelpContext = 11;
    vleCode->DisplayOptions = TDisplayOptions{doAutoColResize, doKeyColFixed};
    vleCode->KeyOptions = TKeyOptions{keyEdit, keyDelete, keyUnique};
    // Key editing, deleting and uniqueness stay on, but goEditing is taken off and goRowSelect
    // added, so a click selects a whole row and no cell is typed into directly; double clicks go
    // to vleCodeDblClick.
    vleCode->Options >> goEditing;
    vleCode->Options << goRowSelect;
    // The columns stand under their header panels (the grid line between them counts too).
    vleCode->SetColWidths(0, panCodeButton->Width - 1);
    vleCode->SetColWidths(1, panCodeValue->Width);

    // Page 2: the applications and the favourites.
    pAppl = MakeSheet(this, pcConfig, "pAppl", "lbl_appl", 35);
    // The favourites panel docks at the bottom, 150 high, so stgAppl, created later with alClient,
    // gets the space above it.
    auto* favourites = Make<TPanel>(this, pAppl, "panFavourites");
    favourites->Align = alBottom;
    favourites->Height = 150;
    favourites->Caption = "";
    favourites->BevelOuter = bvNone;
    // Holds the component names of one favourites box and where to store each created pointer, so
    // one loop can build all five boxes.
    struct Group {
        const char* box;
        const char* list;
        const char* add;
        const char* del;
        const char* up;
        const char* down;
        TGroupBox** groupBox;
        TListBox** listBox;
        TSpeedButton** buttons[4];
    };
    const Group groups[] = {
        {"grbAudio",
         "lboxAudio",
         "sbtnAddAudio",
         "sbtnDelAudio",
         "sbtnUpAudio",
         "sbtnDownAudio",
         &grbAudio,
         &lboxAudio,
         {&sbtnAddAudio, &sbtnDelAudio, &sbtnUpAudio, &sbtnDownAudio}},
        {"grbVideo",
         "lboxVideo",
         "sbtnAddVideo",
         "sbtnDelVideo",
         "sbtnUpVideo",
         "sbtnDownVideo",
         &grbVideo,
         &lboxVideo,
         {&sbtnAddVideo, &sbtnDelVideo, &sbtnUpVideo, &sbtnDownVideo}},
        {"grbDVD",
         "lboxDVD",
         "sbtnAddDVD",
         "sbtnDelDVD",
         "sbtnUpDVD",
         "sbtnDownDVD",
         &grbDVD,
         &lboxDVD,
         {&sbtnAddDVD, &sbtnDelDVD, &sbtnUpDVD, &sbtnDownDVD}},
        {"grbTVFM",
         "lboxTVFM",
         "sbtnAddTVFM",
         "sbtnDelTVFM",
         "sbtnUpTVFM",
         "sbtnDownTVFM",
         &grbTVFM,
         &lboxTVFM,
         {&sbtnAddTVFM, &sbtnDelTVFM, &sbtnUpTVFM, &sbtnDownTVFM}},
        {"grbOther",
         "lboxOther",
         "sbtnAddOther",
         "sbtnDelOther",
         "sbtnUpOther",
         "sbtnDownOther",
         &grbOther,
         &lboxOther,
         {&sbtnAddOther, &sbtnDelOther, &sbtnUpOther, &sbtnDownOther}},
    };
    // Captions and help contexts are indexed by button: add, delete, up, down; up and down share
    // help context 19.
    const char* const buttonCaptions[] = {"+", "-", "^", "v"};
    const int buttonHelp[] = {17, 18, 19, 19};
    // g walks the five entries of groups, and the same index picks the caption from
    // BuiltinFAVORITE, so the order of that table has to match Audio, Video, DVD, TVFM, Other.
    for (int g = 0; g < 5; ++g) {
        const Group& group = groups[g];
        auto* box = Make<TGroupBox>(this, favourites, group.box);
        // Boxes are 92 wide on a step of 93, which leaves a 1-pixel gap between them: g = 4 gives
        // left 376 and a right edge at 468.
        box->SetBounds(4 + g * 93, 0, 92, 146);
        box->Caption = BuiltinFAVORITE[g].Keyword;
        *group.groupBox = box;
        auto* list = Make<TListBox>(this, box, group.list);
        list->SetBounds(6, 16, 80, 96);
        *group.listBox = list;
        const char* names[] = {group.add, group.del, group.up, group.down};
        for (int b = 0; b < 4; ++b) {
            auto* button = Make<TSpeedButton>(this, box, names[b]);
            // Four 20-wide buttons run from left 6: b = 3 gives 66 to 86, the same right edge as
            // the 80-wide list above them.
            button->SetBounds(6 + b * 20, 116, 20, 23);
            button->Caption = buttonCaptions[b];
            button->HelpContext = buttonHelp[b];
            *group.buttons[b] = button;
        }
    }
    // Application names go in the first column and two wider columns of 130 and 300 follow;
    // TApplGrid checks what is typed into column 0.
    stgAppl = MakeGrid<TApplGrid>(this, pAppl, "stgAppl", 3, 13);
    stgAppl->SetColWidths(0, 110);
    stgAppl->SetColWidths(1, 130);
    stgAppl->SetColWidths(2, 300);

    // Page 3: the commands.
    pCommand = MakeSheet(this, pcConfig, "pCommand", "lbl_cmd", 36);
    cmbCommand = Make<TComboBox>(this, pCommand, "cmbCommand");
    cmbCommand->Align = alTop;
    cmbCommand->Style = csDropDownList;
    cmbCommand->DropDownCount = 15;
    cmbCommand->HelpContext = 20;
    stgCommand = MakeGrid(this, pCommand, "stgCommand", 6, 21);
    // Row moving lets rows of the command grid be reordered by dragging.
    stgCommand->Options << goRowMoving;
    // As the command wizard's grid of the same steps: each title whole.
    const int commandWidths[] = {117, 80, 74, 81, 79, 73};
    for (int c = 0; c < 6; ++c)
        stgCommand->SetColWidths(c, commandWidths[c]);

    // Page 4: the functions.
    pFunction = MakeSheet(this, pcConfig, "pFunction", "lbl_applfunc", 37);
    // The function page repeats the command page's layout, a drop-down list over a grid, with the
    // same style, drop-down count and help context 20.
    cmbFunction = Make<TComboBox>(this, pFunction, "cmbFunction");
    cmbFunction->Align = alTop;
    cmbFunction->Style = csDropDownList;
    cmbFunction->DropDownCount = 15;
    cmbFunction->HelpContext = 20;
    stgFunc = MakeGrid(this, pFunction, "stgFunc", 3, 22);
    stgFunc->Options << goRowMoving;
    stgFunc->SetColWidths(0, 150);
    stgFunc->SetColWidths(1, 80);
    stgFunc->SetColWidths(2, 300);

    OpenDialog = new TOpenDialog(this);
    OpenDialog->Name = "OpenDialog";
    OpenDialog->Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    ColorDialog = new TColorDialog(this);
    ColorDialog->Name = "ColorDialog";
    ColorDialog->Options = TColorDialogOptions{cdFullOpen, cdAnyColor};
    // The hint events get the status bar that was made at the start.
    ApplicationEvents = MakeHintEvents(this, StatusBar);

    // The dialog opens on the interface page, index 0.
    pcConfig->ActivePage = pOutput;

    // Handlers are assigned only after every component exists, so none of the property settings
    // above runs any of them; each lambda captures this and forwards to the member of the same
    // name.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        FormMouseDown(s, b, sh, x, y);
    };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        FormMouseUp(s, b, sh, x, y);
    };
    OnResize = [this](TObject* s) { FormResize(s); };
    pcConfig->OnChange = [this](TObject* s) { pcConfigChange(s); };
    btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    btnAdd->OnClick = [this](TObject* s) { btnAddClick(s); };
    btnDel->OnClick = [this](TObject* s) { btnDelClick(s); };
    btnDefault->OnClick = [this](TObject* s) { btnDefaultClick(s); };

    vleCode->OnDblClick = [this](TObject* s) { vleCodeDblClick(s); };
    vleCode->OnStringsChange = [this](TObject* s) { vleFunctionStringsChange(s); };
    btnReconfig->OnClick = [this](TObject* s) { btnReconfigClick(s); };

    // All five add buttons share one handler, and likewise for delete, up and down; the clicked
    // button arrives as Sender, and that is what tells the lists apart.
    for (TSpeedButton* b : {sbtnAddAudio, sbtnAddVideo, sbtnAddDVD, sbtnAddTVFM, sbtnAddOther})
        b->OnClick = [this](TObject* s) { sbtnAddAudioClick(s); };
    for (TSpeedButton* b : {sbtnDelAudio, sbtnDelVideo, sbtnDelDVD, sbtnDelTVFM, sbtnDelOther})
        b->OnClick = [this](TObject* s) { sbtnDelAudioClick(s); };
    for (TSpeedButton* b : {sbtnUpAudio, sbtnUpVideo, sbtnUpDVD, sbtnUpTVFM, sbtnUpOther})
        b->OnClick = [this](TObject* s) { sbtnUpAudioClick(s); };
    for (TSpeedButton* b : {sbtnDownAudio, sbtnDownVideo, sbtnDownDVD, sbtnDownTVFM, sbtnDownOther})
        b->OnClick = [this](TObject* s) { sbtnDownAudioClick(s); };

    cmbCommand->OnChange = [this](TObject* s) { cmbCommandChange(s); };
    cmbFunction->OnChange = [this](TObject* s) { cmbFunctionChange(s); };
    stgCommand->OnSetEditText = [this](TObject* s, int c, int r, const std::string& v) {
        stgCommandSetEditText(s, c, r, v);
    };
    stgFunc->OnSetEditText = [this](TObject* s, int c, int r, const std::string& v) {
        stgFuncSetEditText(s, c, r, v);
    };

    chbConstTime->OnClick = [this](TObject* s) { chbConstTimeClick(s); };
    trbTimeSize->OnChange = [this](TObject* s) { trbTimeSizeChange(s); };
    trbTxtSize->OnChange = [this](TObject* s) { trbTxtSizeChange(s); };
    trbBarSize->OnChange = [this](TObject* s) { trbBarSizeChange(s); };
    // The three color panels share one double-click handler and are likewise told apart by Sender.
    for (TPanel* p : {panTimeColor, panInfoColor, panBarColor})
        p->OnDblClick = [this](TObject* s) { panTimeColorDblClick(s); };
    chbCmdText->OnClick = [this](TObject* s) { chbCmdTextClick(s); };
    chbTimerSound->OnClick = [this](TObject* s) { chbTimerSoundClick(s); };
    chbRegions->OnClick = [this](TObject* s) { chbRegionsClick(s); };
    chbAnimation->OnClick = [this](TObject* s) { chbAnimationClick(s); };
    chbInfoBackGround->OnClick = [this](TObject* s) { chbInfoBackGroundClick(s); };
    chbAlpha->OnClick = [this](TObject* s) { chbAlphaClick(s); };
    trbAlpha->OnChange = [this](TObject* s) { trbAlphaChange(s); };
}
