// What the settings dialog and the two wizards share of their forms.
#pragma once

#include <toolkit.h>

class TDialogForm;

// A component of the form resource: owned by the form, named, on its parent; with the bounds it
// was designed at, where given.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name) {
    auto* c = new T(owner);
    c->Name = name;
    c->Parent = parent;
    return c;
}
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
        int height) {
    auto* c = Make<T>(owner, parent, name);
    c->SetBounds(left, top, width, height);
    return c;
}

// The events, owned by owner, that show the application's hint in the status bar.
TApplicationEvents* MakeHintEvents(TComponent* owner, TStatusBar* bar);

// The desktop centring moves a wizard only when it is first shown, after its creation: what
// counts as the user's move is a change from where it then stands.
void RememberBoundsWhenShown(TDialogForm& dialog);
