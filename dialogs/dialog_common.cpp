// What the settings dialog and the two wizards share of their forms.
#include "dialog_common.h"

#include "dialog_forms.h"

TApplicationEvents* MakeHintEvents(TComponent* owner, TStatusBar* bar) {
    auto* events = new TApplicationEvents(owner);
    events->Name = "ApplicationEvents";
    events->OnHint = [bar](TObject*) { bar->SimpleText = Application->Hint(); };
    return events;
}

void RememberBoundsWhenShown(TDialogForm& dialog) {
    dialog.OnShow = [&dialog](TObject*) { dialog.RememberBounds(); };
}
