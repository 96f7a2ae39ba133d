// The modal dialogs' part in the window manager's life cycle.
#include "dialog_forms.h"

#include "runtime_state.h"

#include <windows.h>

#include <array>

namespace {

// This order fixes each kind's index into Factories and Open; any other kind gets index -1.
constexpr std::array<std::int16_t, 3> DialogKinds{KindConfig, KindCmdwizard, KindFuncwizard};

int DialogIndex(std::int16_t kind) {
    for (std::size_t i = 0; i < DialogKinds.size(); ++i) {
        if (DialogKinds[i] == kind)
            return static_cast<int>(i);
    }
    return -1;
}

std::array<TDialogFactory, DialogKinds.size()> Factories{};
std::array<TDialogForm*, DialogKinds.size()> Open{};

// Registering and constructing throw on an unknown kind, while the lookups just return null.
int CheckedIndex(std::int16_t kind) {
    const int index = DialogIndex(kind);
    if (index < 0)
        throw Exception("Not a dialog kind: " + IntToStr(kind));
    return index;
}

} // namespace

void RegisterDialogKind(std::int16_t kind, TDialogFactory create) {
    // A later registration for the same kind replaces the earlier factory.
    Factories[CheckedIndex(kind)] = create;
}

TDialogForm* CreateDialogOfKind(std::int16_t kind, TComponent* owner) {
    const int index = DialogIndex(kind);
    if (index < 0 || !Factories[index])
        return nullptr;
    return Factories[index](owner);
}

TDialogForm* DialogOfKind(std::int16_t kind) {
    const int index = DialogIndex(kind);
    return index < 0 ? nullptr : Open[index];
}

TConfigDialog* OpenConfigDialog() {
    return static_cast<TConfigDialog*>(DialogOfKind(KindConfig));
}

TDialogForm::TDialogForm(TComponent* owner, std::int16_t kind, const char* name)
    : TForm(owner), kind_(kind) {
    // Only one dialog of a kind may exist; the slot is claimed first so DialogOfKind finds it, and
    // the destructor releases it only if it still holds this form.
    TDialogForm*& open = Open[CheckedIndex(kind)];
    if (open)
        throw Exception(std::string("A second dialog of its kind: ") + name);
    open = this;
    Name = name;
    Caption = name;
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TDialogForm::~TDialogForm() {
    TDialogForm*& open = Open[DialogIndex(kind_)];
    if (open == this)
        open = nullptr;
}

void TDialogForm::RememberBounds() {
    SavedBounds = {Top, Left, Height, Width};
}

void TDialogForm::MarkMoved() {
    if (Top != SavedBounds.Top || Left != SavedBounds.Left || Height != SavedBounds.Height ||
        Width != SavedBounds.Width)
        Tag = 1;
}

void TDialogForm::ScaleToScreen() {
    if (Screen->PixelsPerInch > 0)
        ScaleBy(96, Screen->PixelsPerInch);
}

void TDialogForm::CloseAtOnce() {
    // Finish sets CloseDone first, so the posted WM_CLOSE, handled later by the message loop,
    // reaches FormClose as the second stage and frees the form.
    Finish();
    PostMessageA(Handle(), WM_CLOSE, 0, 0);
}

void TDialogForm::Finish() {
    CloseDone = true;
    // FormSlots is indexed by the kind value itself, not by its DialogKinds index.
    Runtime.FormSlots[kind_].Hold = 0;
}

void TDialogForm::FormClose(TObject*, TCloseAction& action) {
    if (!CloseDone) {
        Finish();
        action = caNone;
        return;
    }
    // caFree lets the toolkit destroy the form, and its destructor then clears the Open slot.
    action = caFree;
}

TConfigDialog::TConfigDialog(TComponent* owner) : TDialogForm(owner, KindConfig, "FConfig") {}
