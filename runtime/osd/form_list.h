// The list chooser: a list of texts filling most of the screen.
#pragma once

#include "osd_window.h"

#include <toolkit.h>
#include <windows.h>

// Derives from TForm directly, unlike the other windows built on TOsdWindow, so it carries its own
// NeedRegion and Region.
class TFList : public TForm {
public:
    explicit TFList(TComponent* owner);

    const char* ClassName() const override { return "TFList"; }

    TListBox* lBox;
    TApplicationEvents* ApplicationEvents;

    // Set by ShowList when the items change and by FormCanResize. MakeRegion clears it whether or
    // not it builds a region.
    bool NeedRegion = true;
    // The one rounded region of the list. It is freed before each rebuild and in FormDestroy.
    HRGN Region = nullptr;

    void ShowList(const TStringList& list);
    void MakeRegion(bool force);
    void ClearRegion();

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState& shift);
    void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);
    void lBoxClick(TObject* sender);
    void lBoxKeyPress(TObject* sender, char& key);
    void lBoxDblClick(TObject* sender);
    void ApplicationEventsDeactivate(TObject* sender);

private:
    TWindowGlobal<TFList> global_;
};

extern TFList* FList;
