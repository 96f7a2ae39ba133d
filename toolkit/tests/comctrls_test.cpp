// Tests of the track bar, the status bar and the page control with its tab sheets.
#include <toolkit.h>

#include <toolkit_fixture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ComCtrlsTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        form_ = new TForm(Application);
        form_->Show();
    }
    TForm* form_ = nullptr;
};

// Min 12 pushes Max and Position to 12 (event 12), and Position 150 fires 150. The value 300 is
// clamped to 150, which changes nothing and fires no event, and -5 is clamped to 12 (event 12).
// Min 50 drags Position to 50, then Max 20 drags Min and Position to 20.
TEST_F(ComCtrlsTest, TrackBarKeepsPositionInItsRange) {
    auto* bar = new TTrackBar(form_);
    bar->Parent = form_;
    EXPECT_STREQ(bar->ClassName(), "TTrackBar");
    std::vector<int> seen;
    bar->OnChange = [&](TObject*) { seen.push_back(bar->Position); };
    bar->Min = 12; // above the design Max of 10, which follows
    EXPECT_EQ(bar->Max, 12);
    bar->Max = 150;
    bar->Position = 150;
    bar->Position = 300;
    bar->Position = -5;
    EXPECT_EQ(bar->Min, 12);
    EXPECT_EQ(bar->Max, 150);
    bar->Min = 50;
    bar->Max = 20; // below Min, which follows
    EXPECT_EQ(bar->Min, 20);
    EXPECT_EQ(seen, (std::vector<int>{12, 150, 12, 50, 20}))
        << "a range moved under the position takes it along, with the event";
}

TEST_F(ComCtrlsTest, TrackBarFollowsTheUsersKeysAndDrags) {
    auto* bar = new TTrackBar(form_);
    bar->Parent = form_;
    bar->Max = 20;
    bar->PageSize = 5;
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    bar->SetFocus();
    struct Case {
        WORD key;
        int position;
    };
    // Traced from 0 with PageSize 5 and Max 20: Right gives 1, 0x22 adds a page to 6, Left gives 5
    // and 0x23 gives 20. Down stays at 20, 0x21 takes a page off to 15, 0x24 gives 0 and Up stays
    // at 0. Six of the eight keys move the bar, hence six changes.
    const Case cases[] = {{VK_RIGHT, 1}, {0x22, 6},  {VK_LEFT, 5}, {0x23, 20},
                          {VK_DOWN, 20}, {0x21, 15}, {0x24, 0},    {VK_UP, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        toolkitsim::PressKey(*form_, c.key);
        EXPECT_EQ(bar->Position, c.position);
    }
    EXPECT_EQ(changes, 6);
    // A drag past Max is clamped to 20.
    toolkitsim::MoveTrackBar(*bar, 25);
    EXPECT_EQ(bar->Position, 20);
    bar->Enabled = false;
    toolkitsim::MoveTrackBar(*bar, 3);
    EXPECT_EQ(bar->Position, 20) << "a disabled bar cannot be dragged";
}

// A new status bar aligns to the bottom of the form's client area. ShownTexts gives the panels'
// texts, or only SimpleText once SimplePanel is set. After panel 0 is deleted, the second panel,
// with its width 120, sits at index 0, and index 1 throws.
TEST_F(ComCtrlsTest, StatusBarShowsSimpleTextOrItsPanels) {
    auto* bar = new TStatusBar(form_);
    bar->Parent = form_;
    EXPECT_STREQ(bar->ClassName(), "TStatusBar");
    EXPECT_EQ(bar->Align, alBottom);
    EXPECT_EQ(bar->Top + bar->Height, form_->ClientHeight);
    bar->Panels.Add()->Text = "one";
    TStatusPanel* two = bar->Panels.Add();
    two->Text = "two";
    two->Width = 120;
    bar->SimpleText = "hint";
    EXPECT_EQ(bar->ShownTexts(), (std::vector<std::string>{"one", "two"}));
    bar->SimplePanel = true;
    EXPECT_EQ(bar->ShownTexts(), std::vector<std::string>{"hint"});
    bar->Panels.Delete(0);
    EXPECT_EQ(bar->Panels.Count(), 1);
    EXPECT_EQ(bar->Panels.Items(0)->Width, 120);
    EXPECT_THROW(bar->Panels.Items(1), EStringListError);
}

// Moving the mouse over the button sets Application->Hint from the button's Hint, and
// TApplicationEvents passes it to OnHint, which copies it to the status bar.
TEST_F(ComCtrlsTest, ApplicationHintReachesTheStatusBarThroughApplicationEvents) {
    auto* bar = new TStatusBar(form_);
    bar->Parent = form_;
    bar->SimplePanel = true;
    auto* events = new TApplicationEvents(form_);
    events->OnHint = [&](TObject*) { bar->SimpleText = Application->Hint; };
    auto* button = new TButton(form_);
    button->Parent = form_;
    button->Hint = "Save and close";
    toolkitsim::MouseMove(*button, 3, 3);
    EXPECT_EQ(bar->SimpleText(), "Save and close");
}

// Five tab sheets are attached in order through their PageControl property, so their PageIndex
// runs 0 to 4. OnChange logs the name of the active page.
class PageControlTest : public ComCtrlsTest {
protected:
    void SetUp() override {
        ComCtrlsTest::SetUp();
        pages_ = new TPageControl(form_);
        pages_->Name = "pcConfig";
        pages_->Parent = form_;
        pages_->SetBounds(0, 0, 400, 300);
        for (const char* name : {"pOutput", "pCode", "pAppl", "pCommand", "pFunction"}) {
            auto* sheet = new TTabSheet(form_);
            sheet->Name = name;
            sheet->PageControl = pages_;
            sheets_.push_back(sheet);
        }
        pages_->OnChange = [this](TObject*) { changes_.push_back(pages_->ActivePage()->Name); };
    }
    TPageControl* pages_ = nullptr;
    std::vector<TTabSheet*> sheets_;
    std::vector<std::string> changes_;
};

TEST_F(PageControlTest, TheFirstPageIsActiveAndAloneVisible) {
    EXPECT_STREQ(pages_->ClassName(), "TPageControl");
    EXPECT_STREQ(sheets_[0]->ClassName(), "TTabSheet");
    EXPECT_EQ(pages_->PageCount(), 5);
    EXPECT_EQ(pages_->ActivePage(), sheets_[0]);
    EXPECT_EQ(sheets_[3]->PageIndex, 3);
    EXPECT_EQ(sheets_[3]->GetParent(), pages_);
    // Only the active sheet is visible.
    pages_->ActivePage = sheets_[2];
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheets_[i]->Visible, i == 2);
    }
    // The active sheet fills the 400 by 300 control less 4 px on the left, right and bottom and 24
    // px at the top: 400 - 8 = 392 wide and 300 - 24 - 4 = 272 high.
    EXPECT_EQ(sheets_[2]->Left, 4);
    EXPECT_EQ(sheets_[2]->Top, 24);
    EXPECT_EQ(sheets_[2]->Width, 392);
    EXPECT_EQ(sheets_[2]->Height, 272);
    EXPECT_TRUE(changes_.empty()) << "code fires no OnChange";
}

// Hiding tabs 1 and 3 leaves tabs for sheets 0, 2 and 4, and TabIndex counts only those: tab 1 is
// sheet 2, tab 2 is sheet 4, and a hidden sheet's TabIndex is -1.
TEST_F(PageControlTest, HiddenTabsAreSkippedByTabIndexAndTheUsersClicks) {
    sheets_[1]->TabVisible = false;
    sheets_[3]->TabVisible = false;
    EXPECT_EQ(pages_->TabCount(), 3);
    EXPECT_EQ(sheets_[1]->TabIndex, -1);
    EXPECT_EQ(sheets_[4]->TabIndex, 2);
    toolkitsim::ClickTab(*pages_, 1);
    EXPECT_EQ(pages_->ActivePage(), sheets_[2]);
    EXPECT_EQ(pages_->ActivePageIndex, 2);
    EXPECT_EQ(pages_->TabIndex, 1);
    // The first click on tab 2 changes the page; the repeat click and tab 3, past the three tabs,
    // add nothing.
    toolkitsim::ClickTab(*pages_, 2);
    toolkitsim::ClickTab(*pages_, 2); // the active tab: nothing
    toolkitsim::ClickTab(*pages_, 3); // no such tab: nothing
    EXPECT_EQ(changes_, (std::vector<std::string>{"pAppl", "pFunction"}));
    pages_->TabIndex = 0;
    EXPECT_EQ(pages_->ActivePage(), sheets_[0]);
    pages_->ActivePageIndex = 3;
    EXPECT_EQ(pages_->ActivePage(), sheets_[3]) << "code may show a page whose tab is hidden";
    EXPECT_EQ(pages_->TabIndex, -1);
    EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(PageControlTest, HidingTheActiveTabActivatesTheTabTakingItsPlace) {
    struct Case {
        int active;
        int hidden;
        int now;
    };
    // Each case gives the active page, the page hidden and the page expected. Hiding the active
    // page moves to the next page (2 to 3), or to the one before when it was last (4 to 3). Hiding
    // another page leaves the active page as it was.
    const Case cases[] = {{2, 2, 3}, {4, 4, 3}, {0, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + " hides " + std::to_string(c.hidden));
        for (TTabSheet* s : sheets_)
            s->TabVisible = true;
        pages_->ActivePageIndex = c.active;
        sheets_[c.hidden]->TabVisible = false;
        EXPECT_EQ(pages_->ActivePageIndex, c.now);
        EXPECT_TRUE(sheets_[c.now]->Visible);
    }
    // With every tab hidden there is no active page. None of these changes fires OnChange.
    for (TTabSheet* s : sheets_)
        s->TabVisible = false;
    EXPECT_EQ(pages_->ActivePage(), nullptr);
    sheets_[3]->TabVisible = true;
    EXPECT_EQ(pages_->ActivePage(), sheets_[3]) << "a tab shown again on an empty control";
    EXPECT_TRUE(changes_.empty());
}

// Freeing the active sheet 1 moves to the following sheet, sheets_[2]. Detaching sheet 4 clears
// its parent and its PageIndex, and with three pages left, index 3 throws.
TEST_F(PageControlTest, FreeingOrMovingAPageTakesItOut) {
    pages_->ActivePageIndex = 1;
    sheets_[1]->Free();
    EXPECT_EQ(pages_->PageCount(), 4);
    EXPECT_EQ(pages_->ActivePage(), sheets_[2]);
    sheets_[4]->PageControl = nullptr;
    EXPECT_EQ(pages_->PageCount(), 3);
    EXPECT_EQ(sheets_[4]->GetParent(), nullptr);
    EXPECT_EQ(sheets_[4]->PageIndex, -1);
    EXPECT_THROW(pages_->Pages(3), EStringListError);
}

} // namespace
