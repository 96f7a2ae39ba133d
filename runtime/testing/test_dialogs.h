// Dialogs as small as the runtime needs them: the settings dialog's code grid and relearn switch,
// and two wizards that only close; registered the way the program registers the real ones.
#pragma once

#include "dialog_forms.h"
#include "osd.h"
#include "runtime_state.h"

#include <toolkit.h>

class TTestConfigDialog : public TConfigDialog {
public:
    // Only the code grid is built here, because btnReconfigClick below reads and clears it; it
    // resizes its columns to fit and keeps its key column fixed.
    explicit TTestConfigDialog(TComponent* owner) : TConfigDialog(owner) {
        vleCode = new TValueListEditor(this);
        vleCode->Name = "vleCode";
        vleCode->DisplayOptions = TDisplayOptions{doAutoColResize, doKeyColFixed};
    }
    // Reports TFConfig as its class name rather than this type's own name.
    const char* ClassName() const override { return "TFConfig"; }

    // Toggles learning. From any CaptureState but 2, it empties the code column (column 1) of
    // every row, puts the cursor on the first row, forgets the last code and sets the state to 2.
    // A click while in state 2 sets it back to 0.
    void btnReconfigClick(TObject*) override {
        if (Runtime.CaptureState != 2) {
            for (int row = 0; row < vleCode->RowCount(); ++row)
                vleCode->Cells(1, row) = "";
            vleCode->Row = 0;
            Runtime.LastCode = 0;
            Runtime.CaptureState = 2;
        } else {
            Runtime.CaptureState = 0;
        }
    }
    // The base close decides the action first. Only a close that frees the dialog returns
    // ConfigMode to 0, so a refused or hiding close leaves the mode on.
    void FormClose(TObject* sender, TCloseAction& action) override {
        TConfigDialog::FormClose(sender, action);
        if (action == caFree)
            Runtime.ConfigMode = 0;
    }
};

class TTestWizard : public TDialogForm {
public:
    // Only the pointer to className is kept, so it must outlive the wizard; the registrations
    // below pass string literals.
    TTestWizard(TComponent* owner, std::int16_t kind, const char* name, const char* className)
        : TDialogForm(owner, kind, name), className_(className) {}
    const char* ClassName() const override { return className_; }

private:
    const char* className_;
};

// Each of the three kinds gets a factory that builds a test form in place of the program's own;
// the fixture calls this after every state reset.
inline void RegisterTestDialogs() {
    RegisterDialogKind(
        KindConfig, [](TComponent* owner) -> TDialogForm* { return new TTestConfigDialog(owner); });
    RegisterDialogKind(KindCmdwizard, [](TComponent* owner) -> TDialogForm* {
        return new TTestWizard(owner, KindCmdwizard, "FCmdwizard", "TFCmdwizard");
    });
    RegisterDialogKind(KindFuncwizard, [](TComponent* owner) -> TDialogForm* {
        return new TTestWizard(owner, KindFuncwizard, "FFuncwizard", "TFFuncwizard");
    });
}

// The cast relies on KindConfig having been built by the factory above. A null from
// OpenConfigDialog stays null, which the dialog test relies on once the dialog is freed.
inline TTestConfigDialog* TestConfig() {
    return static_cast<TTestConfigDialog*>(OpenConfigDialog());
}
