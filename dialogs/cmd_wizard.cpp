// The command wizard's form and handlers: the fields each step type shows, when a step is
// complete, adding and deleting steps, and storing the command into the settings dialog.
#include "cmd_wizard.h"

#include "config_form.h"
#include "dialog_common.h"
#include "dialog_texts.h"
#include "language.h"
#include "osd.h"
#include "records.h"
#include "runtime_state.h"
#include "step_encoding.h"

#include <cp1251.h>

#include <initializer_list>
#include <vector>

// The one wizard that other code reaches. The destructor sets it back to null only while it still
// points at the form being destroyed, so deleting some other instance leaves it untouched.
TFCmdwizard* FCmdwizard = nullptr;

namespace {

// What a step record holds of a parameter.
constexpr std::size_t kParamField = sizeof(TCmdStep::Param1) - 1;

} // namespace

namespace {

// Every button starts at 75 by 25 pixels. Callers that need a wider button change Width
// afterwards, as btnAdd and btnDel do.
TButton* MakeButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                    const char* hint, int left, int top) {
    auto* b = Make<TButton>(owner, parent, name, left, top, 75, 25);
    b->Caption = caption;
    b->Hint = hint;
    return b;
}

// Rows are added in table order, so list index i stands for rows[i]. ChosenText and the
// index-based checks rely on this.
void FillShown(TStringList& list, const TKeyword* rows, int count) {
    list.Clear();
    for (int i = 0; i < count; ++i)
        list.Add(ShownName(rows[i]));
}

// Lists the keywords, not the shown names. Handlers that compare the field's text with literals
// such as "Mid" or "Add" therefore compare against keywords.
void FillKeywords(TStringList& list, const TKeyword* rows, int count) {
    list.Clear();
    for (int i = 0; i < count; ++i)
        list.Add(FieldText(rows[i].Keyword));
}

// The display text of the row the list field has chosen (its rows stand in list order).
std::string ChosenText(const TComboBox& field, const TKeyword* rows, int count) {
    // An ItemIndex of -1, or one past count, gives an empty text instead of reading outside rows.
    const int i = field.ItemIndex;
    return i >= 0 && i < count ? FieldText(rows[i].Text) : std::string();
}

// Greys the caption as well as disabling the group, so a waiting group also looks inactive.
void SetGroupEnabled(TGroupBox& group, bool enabled) {
    group.Enabled = enabled;
    group.Font.Color = enabled ? clWindowText : clInactiveCaption;
}

} // namespace

// Builds every control in code with fixed pixel positions. It then puts the form into its opened
// state and wires the event handlers last.
TFCmdwizard::TFCmdwizard(TComponent* owner) : TDialogForm(owner, KindCmdwizard, "FCmdwizard") {
    Caption = "FCmdwizard";
    Width = 539;
    Height = 404;
    Constraints.MinWidth = 500;
    // High enough for the steps' grid to show its titles and one whole row beside its scroll
    // bar: at 340 it shows 9 pixels of the row.
    Constraints.MinHeight = 356;
    Position = poDesktopCenter;
    BorderIcons = TBorderIcons{biSystemMenu, biHelp};
    ShowHint = true;
    HelpContext = 28;
    HelpKeyword = cp1251::Literal("Создание макрокоманд").c_str();
    Font.Name = "Arial";
    Font.Height = -11;

    StatusBar = Make<TStatusBar>(this, this, "StatusBar", 0, 358, 539, 19);
    StatusBar->SimplePanel = true;
    StatusBar->Align = alBottom;
    // The fields above, the buttons below, the steps' grid between them takes what is left.
    auto* panTop = Make<TPanel>(this, this, "panTop", 0, 0, 539, 206);
    panTop->Align = alTop;
    panTop->Caption = "";
    panTop->BevelOuter = bvNone;
    auto* panButtons = Make<TPanel>(this, this, "panButtons", 0, 325, 539, 33);
    panButtons->Align = alBottom;
    panButtons->Caption = "";
    panButtons->BevelOuter = bvNone;

    lblCmdname = Make<TLabel>(this, panTop, "lblCmdname", 8, 8, 220, 13);
    lblCmdname->Caption = "lbl_macroname";
    lblCmdname->HelpContext = 23;
    eCmdName = Make<TEdit>(this, panTop, "eCmdName", 8, 24, 236, 21);
    eCmdName->MaxLength = 24;
    eCmdName->HelpContext = 23;

    // The two groups fit side by side at the wizard's least width.
    grbType = Make<TGroupBox>(this, panTop, "grbType", 8, 52, 232, 150);
    grbType->Caption = "lbl_cmd";
    cmbType = Make<TComboBox>(this, grbType, "cmbType", 8, 18, 216, 21);
    cmbType->Style = csDropDownList;
    cmbType->DropDownCount = 25;
    cmbType->Hint = "hnt_cmbtype";
    cmbType->HelpContext = 24;
    lblType = Make<TLabel>(this, grbType, "lblType", 8, 44, 216, 70);
    lblType->AutoSize = false;
    lblType->WordWrap = true;
    lblType->Caption = "";
    lblType->Hint = "hnt_lbltype";
    // Widened to 108 so that both buttons fit inside the 232-pixel group: Add spans 8 to 116 and
    // Delete spans 118 to 226.
    btnAdd = MakeButton(this, grbType, "btnAdd", "btn_addline", "hnt_btnadd", 8, 118);
    btnAdd->Width = 108;
    btnDel = MakeButton(this, grbType, "btnDel", "btn_delline", "hnt_btndel", 118, 118);
    btnDel->Width = 108;

    grbParam = Make<TGroupBox>(this, panTop, "grbParam", 248, 8, 240, 194);
    grbParam->Caption = "lbl_cmdparams";
    grbParam->HelpContext = 25;
    // One loop creates the four label and field pairs, 44 pixels apart. Labels sit at 16, 60, 104
    // and 148, and fields at 30, 74, 118 and 162. The fourth pair therefore lands on the buffer
    // type's label and panel. Among the step types handled below, only keybevent shows a fourth
    // field, and it never shows the buffer choice.
    TLabel** labels[] = {&lblParam1, &lblParam2, &lblParam3, &lblParam4};
    TComboBox** fields[] = {&cmbParam1, &cmbParam2, &cmbParam3, &cmbParam4};
    const char* labelNames[] = {"lblParam1", "lblParam2", "lblParam3", "lblParam4"};
    const char* fieldNames[] = {"cmbParam1", "cmbParam2", "cmbParam3", "cmbParam4"};
    for (int i = 0; i < 4; ++i) {
        *labels[i] = Make<TLabel>(this, grbParam, labelNames[i], 8, 16 + 44 * i, 224, 13);
        (*labels[i])->Caption = labelNames[i];
        (*labels[i])->HelpContext = 25;
        *fields[i] = Make<TComboBox>(this, grbParam, fieldNames[i], 8, 30 + 44 * i, 224, 21);
        (*fields[i])->Style = csDropDownList;
        (*fields[i])->HelpContext = 25;
    }
    lblBuftype = Make<TLabel>(this, grbParam, "lblBuftype", 8, 148, 224, 13);
    lblBuftype->Caption = "lbl_buftype";
    lblBuftype->HelpContext = 26;
    panBuffertype = Make<TPanel>(this, grbParam, "panBuffertype", 8, 162, 224, 26);
    panBuffertype->Caption = "";
    panBuffertype->BevelOuter = bvNone;
    panBuffertype->HelpContext = 26;
    rbtnText = Make<TRadioButton>(this, panBuffertype, "rbtnText", 2, 4, 110, 17);
    rbtnText->Caption = "lbl_txtbuf";
    rbtnText->HelpContext = 26;
    rbtnInteger = Make<TRadioButton>(this, panBuffertype, "rbtnInteger", 112, 4, 110, 17);
    rbtnInteger->Caption = "lbl_intbuf";
    rbtnInteger->HelpContext = 26;

    // Row 0 holds the titles and row 1 starts as the one empty data row. Column 0 holds the
    // command's name, on row 1 only, and columns 1 to 5 hold the encoded step. Row moving is on,
    // so OnRowMoved must put the name back on row 1.
    stgCommand = Make<TStringGrid>(this, this, "stgCommand", 0, 206, 539, 119);
    stgCommand->Align = alClient;
    stgCommand->ColCount = 6;
    stgCommand->FixedCols = 0;
    stgCommand->RowCount = 2;
    stgCommand->FixedRows = 1;
    stgCommand->Options << goRowSelect << goRowMoving;
    stgCommand->Hint = "hnt_cmbtype";
    stgCommand->HelpContext = 27;
    const int widths[] = {117, 80, 74, 81, 79, 73};
    for (int c = 0; c < 6; ++c)
        stgCommand->SetColWidths(c, widths[c]);

    btnOk = MakeButton(this, panButtons, "btnOk", "btn_ok", "hnt_btnokcmdwiz", 8, 4);
    btnOk->Default = true;
    btnCancel = MakeButton(this, panButtons, "btnCancel", "btn_cancel", "hnt_btncanccmdwiz", 91, 4);
    btnCancel->Cancel = true;
    btnApply = MakeButton(this, panButtons, "btnApply", "btn_apply", "hnt_btnapply", 174, 4);

    ApplicationEvents = MakeHintEvents(this, StatusBar);

    // Opened: only Cancel works, the groups wait for a name, no field shows.
    btnAdd->Enabled = false;
    btnDel->Enabled = false;
    btnOk->Enabled = false;
    btnApply->Enabled = false;
    SetGroupEnabled(*grbType, false);
    SetGroupEnabled(*grbParam, false);
    // Each field and label stays hidden until ShowTypeParams or a field handler shows what the
    // chosen type needs.
    for (int n = 1; n <= 4; ++n) {
        Param(n)->Visible = false;
        ParamLabel(n)->Visible = false;
    }
    lblBuftype->Visible = false;
    panBuffertype->Visible = false;

    OnCreate = [this](TObject* s) { FormCreate(s); };
    RememberBoundsWhenShown(*this);
    eCmdName->OnChange = [this](TObject* s) { eCmdNameChange(s); };
    cmbType->OnChange = [this](TObject* s) { cmbTypeChange(s); };
    // All four fields share the same two handlers. cmbParam1Change tells them apart by Sender, and
    // the key filter acts only on a field whose Tag is 1.
    for (TComboBox* f : {cmbParam1, cmbParam2, cmbParam3, cmbParam4}) {
        f->OnChange = [this](TObject* s) { cmbParam1Change(s); };
        f->OnKeyPress = [this](TObject* s, char& k) { cmbParam1KeyPress(s, k); };
    }
    // Both buttons share one handler, which reads rbtnText->Checked to know which buffer was
    // chosen.
    for (TRadioButton* b : {rbtnText, rbtnInteger})
        b->OnClick = [this](TObject* s) { rbtnTextClick(s); };
    btnAdd->OnClick = [this](TObject* s) { btnAddClick(s); };
    btnDel->OnClick = [this](TObject* s) { btnDelClick(s); };
    btnApply->OnClick = [this](TObject* s) { btnApplyClick(s); };
    btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    stgCommand->OnRowMoved = [this](TObject* s, int from, int to) {
        stgCommandRowMoved(s, from, to);
    };
}

TFCmdwizard::~TFCmdwizard() {
    if (FCmdwizard == this)
        FCmdwizard = nullptr;
}

// n must be 1 to 4, which every caller's loop or switch keeps. Param(1) is cmbParam1.
TComboBox* TFCmdwizard::Param(int n) const {
    TComboBox* const fields[] = {cmbParam1, cmbParam2, cmbParam3, cmbParam4};
    return fields[n - 1];
}

TLabel* TFCmdwizard::ParamLabel(int n) const {
    TLabel* const labels[] = {lblParam1, lblParam2, lblParam3, lblParam4};
    return labels[n - 1];
}

// Equals the CMDTYPE row because FormCreate fills cmbType in CMDTYPE order. The switch cases below
// rely on this.
int TFCmdwizard::ChosenType() const {
    return cmbType->ItemIndex;
}

// Collects the texts of all four fields, whether shown or not. This is why hidden fields are
// emptied when their value must not count. TextBuffer is false both for the number buffer and when
// no buffer is chosen.
TStepFields TFCmdwizard::StepFields() const {
    TStepFields step;
    step.Type = static_cast<std::int16_t>(ChosenType());
    step.TextBuffer = rbtnText->Checked;
    for (int n = 1; n <= 4; ++n)
        step.Params[n - 1] = Param(n)->Text();
    // Also records which row of the first field's list was chosen, -1 for none.
    step.Chosen = cmbParam1->ItemIndex;
    return step;
}

// Loads the keyword lists only if no earlier opening loaded them; a nonzero result counts as
// failure. cmbType is still filled from whatever Runtime.CMDTYPE holds before the form closes.
void TFCmdwizard::FormCreate(TObject*) {
    ScaleToScreen();
    bool failed = false;
    if (Runtime.KeywordsLoaded == 0 && LoadKeywordLists() != 0) {
        ShowLangMessage("err_nocmddescr");
        failed = true;
    }
    cmbType->Items.Clear();
    for (const TKeyword& row : Runtime.CMDTYPE)
        cmbType->Items.Add(FieldText(row.Keyword));
    SetCmdGridTitles(stgCommand);
    // Digits, minus, comma and dot. cmbParam1KeyPress narrows this further by position and step
    // type.
    NumericChars = ",-.0123456789";
    CloseDone = false;
    RememberBounds();
    Tag = 0;
    if (failed) {
        // Without the lists no step can be described: the wizard goes at once, storing nothing,
        // and its close is not refused a second time.
        eCmdName->Enabled = false;
        CloseAtOnce();
    }
}

// Any change to the name turns Add off. Add comes back only through a type, field or buffer
// handler that calls IsStepComplete.
void TFCmdwizard::eCmdNameChange(TObject*) {
    const bool named = !eCmdName->Text().empty();
    SetGroupEnabled(*grbType, named);
    SetGroupEnabled(*grbParam, named);
    btnAdd->Enabled = false;
}

// The label shows the type's description. ShowTypeParams then rebuilds the fields. Types that need
// no parameter, such as index 2, enable Add at once.
void TFCmdwizard::cmbTypeChange(TObject*) {
    lblType->Caption = KeywordToText(Runtime.CMDTYPE, CmdTypeCount, cmbType->Text);
    // Sets Enabled directly rather than through SetGroupEnabled, so the group's font colour stays
    // as it was.
    grbParam->Enabled = !cmbType->Text().empty();
    ShowTypeParams();
    btnAdd->Enabled = IsStepComplete();
}

// First resets all four fields to hidden, empty, non-numeric drop-down lists and unchecks both
// buffer buttons. Values from the previous type therefore cannot carry over into the new one.
void TFCmdwizard::ShowTypeParams() {
    for (int n = 1; n <= 4; ++n) {
        TComboBox* f = Param(n);
        ParamLabel(n)->Visible = false;
        f->Visible = false;
        f->Style = csDropDownList;
        f->MaxLength = 0;
        f->Tag = 0;
        f->Items.Clear();
        f->Text = "";
    }
    lblBuftype->Visible = false;
    panBuffertype->Visible = false;
    rbtnText->Checked = false;
    rbtnInteger->Checked = false;

    const auto caption = [&](int n, const std::string& key) {
        ParamLabel(n)->Caption = LangCaption("Labels", key);
        ParamLabel(n)->Visible = true;
    };
    const auto list = [&](int n, const char* key) {
        caption(n, key);
        Param(n)->Visible = true;
    };
    // Makes a field editable, with a length limit and a Tag of 1 when numeric, but leaves it
    // hidden. The caller decides when to show it, sometimes only after another choice.
    const auto edit = [&](int n, int maxLength, bool numeric) {
        TComboBox* f = Param(n);
        f->Style = csDropDown;
        f->MaxLength = maxLength;
        f->Tag = numeric ? 1 : 0;
        f->Text = "";
    };
    const auto buffer = [&](const char* key) {
        lblBuftype->Caption = LangCaption("Labels", key);
        lblBuftype->Visible = true;
        panBuffertype->Visible = true;
    };
    const auto show = [&](int n) {
        Param(n)->Visible = true;
        ParamLabel(n)->Visible = true;
    };

    // The case numbers are CMDTYPE row indexes, and each comment names the row's keyword.
    switch (ChosenType()) {
    case 0:  // runappl
    case 17: // showfavorites
        list(1, "lbl_favoritgr");
        FillKeywords(cmbParam1->Items, Runtime.FAVORITE, FavoriteCount);
        break;
    case 1: // show_txt
        buffer("lbl_valtype");
        break;
    case 3: // setcurpos
        caption(1, "lbl_X");
        edit(1, 4, true);
        show(1);
        caption(2, "lbl_Y");
        edit(2, 4, true);
        show(2);
        break;
    case 4: // sendmsg
    case 5: // buf=sendmsg
        if (ChosenType() == 5)
            buffer("lbl_typeresult");
        caption(1, "lbl_mesparam2");
        edit(1, 5, true);
        // The field starts filled with 1024, so the step can be complete without typing it. The
        // same default goes into field 2 for sendmsg=buf.
        cmbParam1->Text = "1024";
        show(1);
        caption(2, "lbl_mesparam3");
        edit(2, 24, false);
        show(2);
        caption(3, "lbl_mesparam4");
        edit(3, 24, false);
        show(3);
        break;
    case 6: // sendmsg=buf
        buffer("lbl_typesend");
        // Field 1 offers only 3 or 4. Field 3 is prepared below but stays hidden until
        // cmbParam1Change sees a count, and that handler also picks field 3's caption.
        list(1, "lbl_numparamsend");
        cmbParam1->Items.Add("3");
        cmbParam1->Items.Add("4");
        caption(2, "lbl_mesparam2");
        edit(2, 5, true);
        cmbParam2->Text = "1024";
        show(2);
        edit(3, 24, false);
        break;
    case 7: // keybevent
        // Only the first key field shows now. Fields 2 to 4 get their captions here and appear one
        // at a time as keys are chosen.
        list(1, "lbl_key1");
        FillShown(cmbParam1->Items, Runtime.VKEY, VKeyCount);
        ParamLabel(2)->Caption = LangCaption("Labels", "lbl_key2");
        ParamLabel(3)->Caption = LangCaption("Labels", "lbl_key3");
        ParamLabel(4)->Caption = LangCaption("Labels", "lbl_key4");
        break;
    case 8: // mousevent
        list(1, "lbl_mousevent");
        FillShown(cmbParam1->Items, Runtime.MOUSEVENT, MousEventCount);
        break;
    case 9: // changebuf
        // The operation list in field 1 is filled and shown only once a buffer kind is clicked,
        // because the operations differ for text and number buffers.
        buffer("lbl_buftype");
        ParamLabel(1)->Caption = LangCaption("Labels", "lbl_operation");
        break;
    case 11: // mode
        list(1, "lbl_rcmode");
        // The last mode, nohold, is no mode to switch to.
        FillShown(cmbParam1->Items, Runtime.RCMODE, RcModeCount - 1);
        break;
    case 15: // continue_if_condition
    case 16: // next_if_condition
        buffer("lbl_analiztype");
        list(1, "lbl_condition");
        FillKeywords(cmbParam1->Items, Runtime.CONDITIONS, ConditionsCount);
        ParamLabel(2)->Caption = "X";
        ParamLabel(2)->Visible = true;
        // Editable, with no numeric rule yet. rbtnTextClick sets its length and kind once a buffer
        // is chosen.
        edit(2, 0, false);
        cmbParam2->Visible = true;
        break;
    case 21: // intbuf=number
        list(1, "lbl_inputformat");
        FillKeywords(cmbParam1->Items, Runtime.INPUTFORMAT, InputFormatCount);
        break;
    case 22: // set_volume
        list(1, "lbl_action");
        FillKeywords(cmbParam1->Items, Runtime.VOLSETTINGS, VolSettingsCount);
        ParamLabel(2)->Caption = LangCaption("Labels", "lbl_volumechange");
        // The volume amount is prepared but hidden until cmbParam1Change sees the first or second
        // action chosen.
        edit(2, 3, true);
        break;
    case 23: // showplaylist
        list(1, "lbl_pltype");
        FillKeywords(cmbParam1->Items, Runtime.PLTYPE, PlTypeCount);
        break;
    default: // no type, or a type without parameters
        break;
    }
}

// Runs for every parameter field. sender is the 1-based number of the field that changed, or 0 if
// Sender is none of them.
void TFCmdwizard::cmbParam1Change(TObject* Sender) {
    const TRuntimeState& r = Runtime;
    const std::string typeText = KeywordToText(r.CMDTYPE, CmdTypeCount, cmbType->Text);
    int sender = 0;
    for (int n = 1; n <= 4; ++n)
        if (Sender == Param(n))
            sender = n;
    const auto hide = [&](int n) {
        Param(n)->Visible = false;
        ParamLabel(n)->Visible = false;
    };
    const auto show = [&](int n) {
        Param(n)->Visible = true;
        ParamLabel(n)->Visible = true;
    };
    // Unlike edit in ShowTypeParams, this also empties the list and always marks the field
    // numeric. Any value typed before is dropped when the choice changes.
    const auto numeric = [&](int n, int maxLength) {
        TComboBox* f = Param(n);
        f->Items.Clear();
        f->Style = csDropDown;
        f->MaxLength = maxLength;
        f->Tag = 1;
        f->Text = "";
    };

    switch (ChosenType()) {
    case 6: // sendmsg=buf
        if (sender == 1) {
            // With 3 parameters field 3 is captioned as the fourth message parameter, and with 4
            // as the third.
            if (cmbParam1->Text() == "3")
                lblParam3->Caption = LangCaption("Labels", "lbl_mesparam4");
            else if (cmbParam1->Text() == "4")
                lblParam3->Caption = LangCaption("Labels", "lbl_mesparam3");
            if (cmbParam1->Text().empty())
                hide(3);
            else
                show(3);
        }
        break;
    case 7: // keybevent
        // Builds a chain of keys. Field n+1 gets field n's list without the key just chosen. Only
        // field 2 gets an empty item inserted at the top. That empty item then passes on to fields
        // 3 and 4, and ItemIndex 0 selects it, so each new field starts empty. Choosing the empty
        // item clears and hides every field after it.
        if (sender >= 1 && sender <= 3) {
            TComboBox* from = Param(sender);
            if (!from->Text().empty()) {
                TComboBox* next = Param(sender + 1);
                next->Items.Assign(from->Items);
                if (sender == 1)
                    next->Items.Insert(0, "");
                for (int i = 0; i < next->Items.Count(); ++i)
                    if (next->Items[i] == from->Text()) {
                        next->Items.Delete(i);
                        break;
                    }
                next->ItemIndex = 0;
                show(sender + 1);
            } else {
                for (int n = sender + 1; n <= 4; ++n) {
                    Param(n)->Items.Clear();
                    hide(n);
                }
            }
        }
        if (sender >= 1) {
            // The label shows the type text, a blank line and the keys joined by " + ", for
            // example "A + B" for two keys.
            std::string description = typeText + "\n\n" + cmbParam1->Text();
            for (int n = 2; n <= 4; ++n)
                if (!Param(n)->Text().empty())
                    description += " + " + Param(n)->Text();
            lblType->Caption = description;
        }
        break;
    case 8: // mousevent
        if (sender == 1) {
            // A negative value means the shown name was not found in MOUSEVENT. Both that and a
            // button event hide the amount field.
            const std::int16_t e = ShownToValue(r.MOUSEVENT, MousEventCount, cmbParam1->Text);
            if (e >= 0 && !IsMouseButtonEvent(e)) {
                lblParam2->Caption = LangCaption("Labels", "lbl_valmove");
                numeric(2, 3);
                show(2);
            } else {
                hide(2);
            }
        }
        break;
    case 9: // changebuf
        if (sender == 1) {
            const std::string op = cmbParam1->Text;
            // Both extra fields are hidden first, so switching from Mid to another operation drops
            // the count field.
            hide(2);
            hide(3);
            if (!op.empty() && !ChangebufTakesNoValue(op)) {
                lblParam2->Caption = LangCaption("Labels", "lbl_addparam");
                numeric(2, 7);
                // Add takes a text value of up to 76 characters, not a 7-digit number, so its Tag
                // goes back to 0 and the key filter lets anything through.
                if (op == "Add") {
                    cmbParam2->MaxLength = 76;
                    cmbParam2->Tag = 0;
                }
                show(2);
                if (op == "Mid") {
                    lblParam2->Caption = LangCaption("Labels", "lbl_midstart");
                    lblParam3->Caption = LangCaption("Labels", "lbl_midcount");
                    numeric(3, 7);
                    show(3);
                }
            }
            const std::string opText = rbtnText->Checked
                                           ? KeywordToText(r.TXTOPERATION, TxtOperationCount, op)
                                           : KeywordToText(r.INTOPERATION, IntOperationCount, op);
            lblType->Caption = typeText + "\n\n" + opText;
        }
        break;
    case 22: // set_volume
        if (sender == 1) {
            const int i = cmbParam1->ItemIndex;
            // Only the first two actions take an amount. Otherwise the amount is emptied as well
            // as hidden, because StepFields reads hidden fields too.
            if (i == 0 || i == 1) {
                show(2);
            } else {
                hide(2);
                cmbParam2->Text = "";
            }
            lblType->Caption =
                typeText + "\n\n" + ChosenText(*cmbParam1, r.VOLSETTINGS, VolSettingsCount);
        }
        break;
    case 17: // showfavorites
        lblType->Caption = typeText + "\n\n" + ChosenText(*cmbParam1, r.FAVORITE, FavoriteCount);
        break;
    case 21: // intbuf=number
        lblType->Caption =
            typeText + "\n\n" + ChosenText(*cmbParam1, r.INPUTFORMAT, InputFormatCount);
        break;
    case 23: // showplaylist
        lblType->Caption = typeText + "\n\n" + ChosenText(*cmbParam1, r.PLTYPE, PlTypeCount);
        break;
    default:
        break;
    }
    btnAdd->Enabled = IsStepComplete();
}

// Filters keys only in fields marked numeric (Tag 1); backspace always passes. A dot is let
// through even in whole-number fields, and NumbersAreValid catches that at Add.
void TFCmdwizard::cmbParam1KeyPress(TObject* Sender, char& Key) {
    auto* field = dynamic_cast<TComboBox*>(Sender);
    if (!field || field->Tag != 1 || Key == '\b')
        return;
    if (NumericChars.find(Key) == std::string::npos) {
        Key = 0;
        return;
    }
    const std::string text = field->Text;
    if (Key == ',' || Key == '.') {
        // A comma becomes a dot and only one dot is allowed: typing 1,5 gives 1.5, and a second
        // comma or dot is dropped.
        Key = text.find('.') == std::string::npos ? '.' : 0;
    } else if (Key == '-') {
        // A minus is accepted only as the first character of an empty field, and never for
        // set_volume.
        if (ChosenType() == 22 || text.find('-') != std::string::npos || !text.empty())
            Key = 0;
    }
}

void TFCmdwizard::rbtnTextClick(TObject*) {
    const TRuntimeState& r = Runtime;
    switch (ChosenType()) {
    case 9: // changebuf
        lblParam1->Visible = true;
        // Refills the operation list for the chosen buffer kind and hides the value fields. An
        // operation must then be chosen again before its value fields return.
        if (rbtnText->Checked)
            FillKeywords(cmbParam1->Items, r.TXTOPERATION, TxtOperationCount);
        else
            FillKeywords(cmbParam1->Items, r.INTOPERATION, IntOperationCount);
        cmbParam1->Visible = true;
        lblType->Caption = KeywordToText(r.CMDTYPE, CmdTypeCount, cmbType->Text);
        for (int n = 2; n <= 3; ++n) {
            Param(n)->Visible = false;
            ParamLabel(n)->Visible = false;
        }
        break;
    case 15:
    case 16:
        // A text buffer compares against up to 24 characters of any text, a number buffer against
        // up to 5 numeric characters. Text typed before the switch is kept, and its kind is
        // checked later.
        cmbParam2->MaxLength = rbtnText->Checked ? 24 : 5;
        cmbParam2->Tag = rbtnText->Checked ? 0 : 1;
        break;
    default:
        break;
    }
    btnAdd->Enabled = IsStepComplete();
}

// Tests only that the needed fields are non-empty. Number formats and lengths are checked
// separately by NumbersAreValid and ParamsFit at Add.
bool TFCmdwizard::IsStepComplete() {
    const int type = ChosenType();
    if (eCmdName->Text().empty() || type < 0)
        return false;
    const auto filled = [&](int n) { return !Param(n)->Text().empty(); };
    const bool buffer = rbtnText->Checked || rbtnInteger->Checked;
    switch (type) {
    // These types take no parameter, so a name and a type are enough.
    case 2:
    case 10:
    case 12:
    case 13:
    case 14:
    case 18:
    case 19:
    case 20:
        return true;
    case 0:
    case 7:
    case 11:
    case 17:
    case 21:
    case 23:
        return filled(1);
    case 1:
        return buffer;
    case 3:
        return filled(1) && filled(2);
    case 4:
        return filled(1) && filled(2) && filled(3);
    case 5:
    case 6:
        return buffer && filled(1) && filled(2) && filled(3);
    case 8: {
        if (!filled(1))
            return false;
        // A button event needs no amount; any other event needs field 2 filled.
        const std::int16_t e = ShownToValue(Runtime.MOUSEVENT, MousEventCount, cmbParam1->Text);
        return IsMouseButtonEvent(e) || filled(2);
    }
    case 9: {
        // The operation is chosen first: a value left hidden by a change of buffer counts not.
        const std::string op = cmbParam1->Text;
        if (!buffer || op.empty())
            return false;
        if (ChangebufTakesNoValue(op))
            return true;
        if (op == "Mid")
            return filled(2) && filled(3);
        return filled(2);
    }
    case 15:
    case 16:
        return buffer && filled(1) && filled(2);
    case 22: {
        const int i = cmbParam1->ItemIndex;
        // The third action needs nothing more, the first two need an amount, and no choice (-1) is
        // never complete.
        return i == 2 || ((i == 0 || i == 1) && filled(2));
    }
    // Any index outside the cases listed above keeps Add off.
    default:
        return false;
    }
}

bool TFCmdwizard::NumbersAreValid() {
    for (int n = 1; n <= 4; ++n) {
        TComboBox* f = Param(n);
        if (!f->Visible || f->Tag != 1)
            continue;
        // The number buffer's operations take decimals; every other numeric field is read as a
        // whole number.
        const bool decimals =
            ChosenType() == 9 && n == 2 && !rbtnText->Checked && cmbParam1->Text() != "Mid";
        if (decimals ? IsDecimalNumberText(f->Text) : IsWholeNumberText(f->Text))
            continue;
        const std::string key = decimals ? "err_notnumber" : "err_notinteger";
        // The message names the field by its label's caption, spliced into the language text.
        ShowMessage(SpliceString(GetLangText("Msg", key), ParamLabel(n)->Caption));
        return false;
    }
    return true;
}

bool TFCmdwizard::ParamsFit() {
    for (int n = 1; n <= 4; ++n) {
        const TComboBox* f = Param(n);
        // Only shown fields are measured. A hidden field's text still goes into the step but is
        // never refused here.
        if (!f->Visible || f->Text().size() <= kParamField)
            continue;
        ShowMessage(SpliceString(GetLangText("Msg", "err_longparam"), ParamLabel(n)->Caption));
        return false;
    }
    return true;
}

void TFCmdwizard::btnAddClick(TObject*) {
    // The checks run in this order, and the last two tell the user what failed.
    if (!IsStepComplete() || !NumbersAreValid() || !ParamsFit())
        return;
    AppendStepRows();
    // The name is locked once a step exists, because every row of the grid belongs to this one
    // command.
    eCmdName->Enabled = false;
    // Setting no type makes ShowTypeParams hide every field, ready for the next step.
    cmbType->ItemIndex = -1;
    ShowTypeParams();
    btnAdd->Enabled = false;
    btnDel->Enabled = true;
    btnOk->Enabled = true;
    btnApply->Enabled = true;
    lblType->Caption = "";
    stgCommand->Row = stgCommand->RowCount - 1;
}

void TFCmdwizard::AppendStepRows() {
    TStringGrid& grid = *stgCommand;
    // One step may encode to several grid rows, each with five column values.
    const std::vector<TStepRow> rows = EncodeStep(StepFields(), RuntimeStepLists());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first step takes the empty row the grid opens with.
        if (i > 0 || !grid.Cells(0, 1).empty())
            grid.RowCount = grid.RowCount + 1;
        grid.ClearRow(grid.RowCount - 1);
        // The name is rewritten into row 1 each time. Later rows keep column 0 empty because
        // ClearRow emptied them.
        grid.Cells(0, 1) = eCmdName->Text;
        for (int c = 1; c <= 5; ++c)
            grid.Cells(c, grid.RowCount - 1) = rows[i][c - 1];
    }
}

void TFCmdwizard::RenameFirstRow() {
    TStringGrid& g = *stgCommand;
    // After a row move, the name may sit on a later row and row 1 may have none. Clearing column 0
    // below row 1 and rewriting row 1 restores that one-name layout.
    for (int r = 2; r < g.RowCount; ++r)
        g.Cells(0, r) = "";
    g.Cells(0, 1) = eCmdName->Text;
}

void TFCmdwizard::btnDelClick(TObject*) {
    TStringGrid& g = *stgCommand;
    const int row = g.Row;
    // With more than one data row, the rows below the selected one shift up one and the grid
    // shrinks. The name is then rewritten into row 1 in case row 1 itself was deleted.
    if (g.RowCount > 2) {
        for (int r = row; r < g.RowCount - 1; ++r)
            for (int c = 0; c < g.ColCount; ++c)
                g.Cells(c, r) = g.Cells(c, r + 1);
        g.RowCount = g.RowCount - 1;
        g.Cells(0, 1) = eCmdName->Text;
        return;
    }
    // The last data row is emptied rather than removed, since the grid keeps one data row. The
    // wizard is then back to waiting for a name, with nothing to store.
    g.ClearRow(1);
    eCmdName->Enabled = true;
    btnDel->Enabled = false;
    btnApply->Enabled = false;
    btnOk->Enabled = false;
}

void TFCmdwizard::stgCommandRowMoved(TObject*, int, int) {
    // Whatever row was moved, the command's name stands on the first row only.
    RenameFirstRow();
}

// Returns false when there is no settings dialog or the user refuses to replace a command of the
// same name. In that case nothing is copied and the wizard keeps its steps.
bool TFCmdwizard::StoreCommand() {
    if (!FConfig)
        return false;
    TStringGrid& target = *FConfig->stgCommand;
    const TStringGrid& steps = *stgCommand;
    const std::string name = steps.Cells(0, 1);
    for (int r = 1; r < target.RowCount; ++r) {
        // Names are compared case-insensitively in cp1251. Only the first match is asked about and
        // removed, as the block starting at that row.
        if (!cp1251::EqualNoCase(target.Cells(0, r), name))
            continue;
        const std::string question =
            SpliceString(GetLangText("Msg", "msg_duplcmd"), target.Cells(0, r));
        if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
            return false;
        target.Row = r;
        DeleteGridBlock(&target);
        break;
    }
    bool first = true;
    for (int r = 1; r < steps.RowCount; ++r) {
        // Rows with no step in column 1 are skipped, such as an emptied leftover row.
        if (steps.Cells(1, r).empty())
            continue;
        // The first copied row reuses the target's single data row only if that row is empty.
        // Otherwise every row is appended after the target's last row.
        const bool reuse = first && target.RowCount == 2 && target.Cells(0, 1).empty();
        if (!reuse)
            target.RowCount = target.RowCount + 1;
        first = false;
        for (int c = 0; c < 6; ++c)
            target.Cells(c, target.RowCount - 1) = steps.Cells(c, r);
    }
    target.Row = target.RowCount - 1;
    target.Repaint();
    // Tag 1 marks the settings dialog's command grid as changed, which makes its OK save that
    // grid.
    target.Tag = 1;
    FConfig->btnDel->Enabled = true;
    return true;
}

void TFCmdwizard::btnApplyClick(TObject*) {
    if (!StoreCommand())
        return;
    eCmdName->Enabled = true;
    // Clears the name and resets the fields and grid, so the wizard is ready to compose another
    // command while staying open.
    eCmdName->Text = "";
    // Without a name the groups wait again, however the edit reported the change.
    eCmdNameChange(eCmdName);
    cmbType->ItemIndex = -1;
    ShowTypeParams();
    stgCommand->RowCount = 2;
    stgCommand->ClearRow(1);
    btnOk->Enabled = false;
    btnApply->Enabled = false;
    btnDel->Enabled = false;
    btnAdd->Enabled = false;
    lblType->Caption = "";
}

void TFCmdwizard::btnOkClick(TObject*) {
    MarkMoved();
    // If storing fails or is refused, the wizard stays open with its steps.
    if (StoreCommand())
        Finish();
}

void TFCmdwizard::btnCancelClick(TObject*) {
    MarkMoved();
    Finish();
}
