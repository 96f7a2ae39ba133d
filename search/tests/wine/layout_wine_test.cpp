// The search window as a user on a 1024x768 screen sees it, with the shipped data: at the size it
// opens with and at its least size, every control inside its parent and every text whole, the
// status bar's too with each text it shows; a picture of each is kept.
#include "search_texts.h"
#include "search_time.h"
#include "setup_form.h"

#include <layout_check.h>
#include <presentation_support.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& fault : faults)
        all += "\n  " + fault;
    return all;
}

// What the status bar's panels show: the counts of a large search in the first three, each hint
// of the window and the time of a long search in the last.
std::vector<std::vector<std::string>> StatusTexts(TForm& form) {
    std::vector<std::vector<std::string>> shown;
    const std::vector<std::string> counts = {GetLangText("Labels", "lbl_disks") + "26",
                                             GetLangText("Labels", "lbl_dirs") + "1000000",
                                             GetLangText("Labels", "lbl_files") + "10000000"};
    std::vector<std::string> last = {GetLangText("Msg", "msg_searchtime") +
                                     ElapsedText(0, (23 * 3600 + 59 * 60 + 59) * 1000)};
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form.Components(i)))
            if (!std::string(control->Hint).empty())
                last.push_back(control->Hint);
    for (const std::string& text : last) {
        shown.push_back(counts);
        shown.back().push_back(text);
    }
    return shown;
}

TEST(SearchWindowLayout, ShowsEveryControlAndTextWholeAsOpenedAndAtItsLeastSize) {
    Application->CreateForm(FSetup);
    ASSERT_NE(FSetup, nullptr);
    FSetup->Show();
    wine_test::Pump(300);
    RECT opened{};
    GetWindowRect(FSetup->Handle(), &opened);
    struct Size {
        const char* name;
        int width, height;
    };
    const std::vector<std::vector<std::string>> statusTexts = StatusTexts(*FSetup);
    ASSERT_GT(statusTexts.size(), 4u) << "the time and the hints";
    for (const Size& size :
         {Size{"opened", opened.right - opened.left, opened.bottom - opened.top},
          Size{"least", FSetup->Constraints.MinWidth, FSetup->Constraints.MinHeight}}) {
        SetWindowPos(FSetup->Handle(), nullptr, 0, 0, size.width, size.height,
                     SWP_NOMOVE | SWP_NOZORDER);
        wine_test::Pump(300);
        for (const std::vector<std::string>& texts : statusTexts) {
            for (int panel = 0; panel < 4; ++panel)
                FSetup->SetStatus(panel, texts[panel]);
            wine_test::Pump(50);
            const std::vector<std::string> faults = wine_test::LayoutFaults(*FSetup);
            EXPECT_TRUE(faults.empty())
                << size.name << " with \"" << texts[3] << "\":" << Joined(faults);
        }
        wine_test::KeepScreenshot(FSetup->Handle(), std::string("search_") + size.name);
    }
    FSetup->Free();
    wine_test::Pump();
}

} // namespace
