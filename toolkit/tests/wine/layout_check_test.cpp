// The layout check itself: a window with a control outside its parent, a button too narrow for
// its caption, a label cut by its parent, a grid title wider than its column, a grid without a
// whole row, a status panel too narrow for its text, a speed button too narrow for its caption,
// a label as wide as its text's extent whose last glyph paints past it, and a disabled button
// whose etched caption loses that glyph's end gets one fault for each, naming the control; a
// window without them gets none.
#include <layout_check.h>
#include <presentation_support.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

bool Names(const std::vector<std::string>& faults, const std::string& what) {
    for (const std::string& fault : faults)
        if (fault.find(what) != std::string::npos)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& fault : faults)
        all += "\n  " + fault;
    return all;
}

// A control of the form, named and placed on its parent.
template <class T>
T* Place(TForm& form, TWinControl& parent, const char* name, int left, int top, int width,
         int height) {
    auto* control = new T(&form);
    control->Name = name;
    control->Parent = &parent;
    control->SetBounds(left, top, width, height);
    return control;
}

TEST(LayoutCheck, NamesEachControlOutsideItsParentAndEachCutText) {
    auto form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(100, 100, 300, 200);
    form->Font.Name = "Arial";
    form->Font.Height = -11;
    auto* panel = Place<TPanel>(*form, *form, "panel", 0, 0, 150, 100);
    panel->Caption = "";
    auto* outside = Place<TButton>(*form, *panel, "outside", 100, 10, 75, 25);
    outside->Caption = "OK";
    auto* narrow = Place<TButton>(*form, *panel, "narrow", 8, 40, 30, 25);
    narrow->Caption = "A caption far too long";
    auto* label = Place<TLabel>(*form, *panel, "label", 8, 70, 40, 13);
    label->AutoSize = false;
    label->Caption = "A long label text";
    auto* grid = Place<TStringGrid>(*form, *form, "grid", 160, 0, 130, 100);
    grid->ColCount = 2;
    grid->FixedCols = 0;
    grid->SetColWidths(0, 30);
    grid->Cells(0, 0) = "A wide title";
    grid->Cells(1, 0) = "Ok";
    grid->RowCount = 3;
    auto* rows = Place<TStringGrid>(*form, *form, "rows", 160, 105, 130, 40);
    rows->ColCount = 1;
    rows->FixedCols = 0;
    rows->RowCount = 3;
    auto* status = Place<TStatusBar>(*form, *form, "status", 0, 180, 300, 20);
    status->SizeGrip = false;
    status->Panels.Add()->Width = 40;
    status->Panels.Add()->Width = 100;
    status->Panels.Items(0)->Text = "A long panel text";
    status->Panels.Items(1)->Text = "Ok";
    status->PanelsChanged();
    // "Действие" in Arial (the fonts' Liberation Sans): its last letter paints 2 pixels past
    // the text's extent, as the command wizard's label showed.
    const std::string action = "\xC4\xE5\xE9\xF1\xF2\xE2\xE8\xE5";
    TCanvas canvas;
    canvas.Font.Assign(form->Font);
    auto* extentLabel = Place<TLabel>(*form, *panel, "extent", 60, 70, 0, 13);
    extentLabel->AutoSize = false;
    extentLabel->Width = canvas.TextWidth(action);
    extentLabel->Caption = action;
    auto* sized = Place<TLabel>(*form, *panel, "sized", 60, 85, 10, 10);
    sized->Caption = action;
    // "Добавить строку": its disabled picture is as wide as the text's extent.
    const std::string addLine = "\xC4\xEE\xE1\xE0\xE2\xE8\xF2\xFC \xF1\xF2\xF0\xEE\xEA\xF3";
    auto* etched = Place<TButton>(*form, *form, "etched", 160, 150, 130, 25);
    etched->Caption = addLine;
    etched->Enabled = false;
    auto* speed = Place<TSpeedButton>(*form, *panel, "speed", 100, 40, 16, 20);
    speed->Caption = "Wide";
    form->Show();
    wine_test::Pump();

    const std::vector<std::string> faults = wine_test::LayoutFaults(*form);
    EXPECT_EQ(faults.size(), 9u) << Joined(faults);
    EXPECT_TRUE(Names(faults, "outside [100,10,175,35] \"OK\": lies outside")) << Joined(faults);
    EXPECT_TRUE(Names(faults, "narrow [8,40,38,65] \"A caption far too long\": the text needs"))
        << Joined(faults);
    EXPECT_TRUE(Names(faults, "TLabel label [8,70,48,83] \"A long label text\": the text paints"))
        << Joined(faults);
    EXPECT_TRUE(Names(faults, "title of grid")) << Joined(faults);
    EXPECT_TRUE(Names(faults, "rows [160,105,290,145] \"\": shows no whole row")) << Joined(faults);
    EXPECT_TRUE(Names(faults, "status panel 0 [0,2,40,")) << Joined(faults);
    EXPECT_TRUE(Names(faults, "TLabel extent [60,70,") && Names(faults, "\": the text paints"))
        << Joined(faults);
    EXPECT_TRUE(Names(faults, "TSpeedButton speed [100,40,116,60] \"Wide\": the text needs"))
        << Joined(faults);
    EXPECT_FALSE(Names(faults, "TLabel sized")) << "sized to what it paints: " << Joined(faults);
    EXPECT_TRUE(Names(faults, "etched [160,150,290,175] \"" + addLine + "\": disabled, its etched"))
        << Joined(faults);

    // Each mended, the window is usable.
    outside->Left = 60;
    narrow->Width = 140;
    label->Width = 140;
    grid->SetColWidths(0, 90);
    rows->Height = 75;
    status->Panels.Items(0)->Width = 120;
    status->PanelsChanged();
    extentLabel->Width = extentLabel->Width + 2;
    etched->Caption = addLine + " ";
    speed->Width = 40;
    wine_test::Pump();
    EXPECT_TRUE(wine_test::LayoutFaults(*form).empty()) << Joined(wine_test::LayoutFaults(*form));
}

} // namespace
