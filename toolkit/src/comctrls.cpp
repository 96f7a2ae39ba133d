// Common controls: the track bar, the status bar and the page control with its tab sheets.
#include "toolkit/comctrls.h"

#include "toolkit/exceptions.h"

#include "internal.h"

#include <algorithm>

// ---- TTrackBar ----

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    width_ = 150;
    height_ = 45;
}

void TTrackBar::SetParams(int position, int min, int max) {
    // A new range is applied first, with a repaint, and then the position is clamped into it.
    // OnChange fires only when the position really moves.
    if (min != min_ || max != max_) {
        min_ = min;
        max_ = max;
        toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Look);
    }
    position = std::clamp(position, min_, max_);
    if (position == position_)
        return;
    position_ = position;
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Selection);
    if (OnChange)
        OnChange(this);
}

void TTrackBar::SetMin(int v) {
    // SetMin and SetMax drag the other bound along so min_ never exceeds max_, as std::clamp
    // needs. Example: with range 0..10 at position 8, SetMax(5) calls SetParams(8, 0, 5), so the
    // position becomes 5 and OnChange fires.
    SetParams(position_, v, std::max(v, max_));
}

void TTrackBar::SetMax(int v) {
    SetParams(position_, std::min(v, min_), v);
}

void TTrackBar::SetPosition(int v) {
    SetParams(v, min_, max_);
}

void TTrackBar::DoKeyDown(WORD& key, TShiftState) {
    // Every key goes through SetPosition, so clamping and OnChange apply. Left and Up lower the
    // position and Right and Down raise it, in LineSize steps.
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        SetPosition(position_ - LineSize);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SetPosition(position_ + LineSize);
        break;
    case 0x21: // Page Up
        SetPosition(position_ - PageSize);
        break;
    case 0x22: // Page Down
        SetPosition(position_ + PageSize);
        break;
    case 0x24: // Home
        SetPosition(min_);
        break;
    case 0x23: // End
        SetPosition(max_);
        break;
    default:
        break;
    }
}

const char* TTrackBar::ClassName() const {
    return "TTrackBar";
}

// ---- TStatusBar ----

TStatusPanel* TStatusPanels::Add() {
    // Each panel is owned through unique_ptr, so the returned pointer lives until Delete or the
    // collection goes. Neither Add nor Delete asks for a repaint; PanelsChanged does that.
    panels_.push_back(std::make_unique<TStatusPanel>());
    return panels_.back().get();
}

TStatusPanel* TStatusPanels::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return panels_[static_cast<std::size_t>(index)].get();
}

void TStatusPanels::Delete(int index) {
    // Called only for its range check, which throws before anything is erased.
    Items(index);
    panels_.erase(panels_.begin() + index);
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    width_ = 200;
    height_ = 19;
    SetAlign(alBottom);
}

void TStatusBar::SetSimplePanel(bool v) {
    if (v == simplePanel_)
        return;
    simplePanel_ = v;
    PanelsChanged();
}

void TStatusBar::SetSimpleText(std::string v) {
    if (v == simpleText_)
        return;
    simpleText_ = std::move(v);
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Text);
}

void TStatusBar::PanelsChanged() {
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Items);
}

std::vector<std::string> TStatusBar::ShownTexts() const {
    // Simple mode shows one string; otherwise there is one string per panel, in panel order.
    if (simplePanel_)
        return {simpleText_};
    std::vector<std::string> texts;
    for (int i = 0; i < Panels.Count(); ++i)
        texts.push_back(Panels.Items(i)->Text);
    return texts;
}

const char* TStatusBar::ClassName() const {
    return "TStatusBar";
}

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    // Sheets start hidden; SetActivePage shows only the active one.
    visible_ = false;
}

TTabSheet::~TTabSheet() {
    // Leaves its page control so that no dangling sheet stays in pages_ or stays active.
    if (pageControl_)
        pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* v) {
    if (v == pageControl_)
        return;
    // RemovePage detaches the sheet from its old control, and InsertPage sets pageControl_ on the
    // new one. Passing nullptr only detaches.
    if (pageControl_)
        pageControl_->RemovePage(this);
    if (v)
        v->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_)
        return;
    // When hiding, TabHiding runs while the tab still counts as visible, so it can find its place.
    // When showing, TabShown runs after the flag is set, so a control with no active page can take
    // this one.
    if (!v && pageControl_)
        pageControl_->TabHiding(this);
    tabVisible_ = v;
    if (pageControl_)
        toolkit_detail::ControlChanged(*pageControl_, toolkit_detail::Aspect::Items);
    if (v && pageControl_)
        pageControl_->TabShown();
}

int TTabSheet::GetPageIndex() const {
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    // Counts every page. GetTabIndex below counts only visible tabs, so with pages A (tab hidden),
    // B and C, C has page index 2 but tab index 1.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

int TTabSheet::GetTabIndex() const {
    if (!pageControl_ || !tabVisible_)
        return -1;
    int index = 0;
    for (const TTabSheet* p : pageControl_->pages_) {
        if (p == this)
            return index;
        if (p->tabVisible_)
            ++index;
    }
    return -1;
}

const char* TTabSheet::ClassName() const {
    return "TTabSheet";
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    width_ = 289;
    height_ = 193;
}

TPageControl::~TPageControl() {
    // Clears the back-pointers so that sheets deleted later by their owner do not call RemovePage
    // on this gone control.
    for (TTabSheet* p : pages_)
        p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

void TPageControl::PlacePage(TTabSheet* page) const {
    // The tabs' row above, a thin frame around.
    page->SetBounds(4, 24, std::max(0, GetClientWidth() - 8), std::max(0, GetClientHeight() - 28));
}

void TPageControl::BoundsChanged(bool moved, bool resized) {
    TWinControl::BoundsChanged(moved, resized);
    // Every sheet is re-placed on a resize, hidden ones included.
    if (resized)
        for (TTabSheet* p : pages_)
            PlacePage(p);
}

void TPageControl::InsertPage(TTabSheet* page) {
    // The page is appended, hidden before it is parented, and then activated by TabShown only if
    // nothing is active yet.
    pages_.push_back(page);
    page->pageControl_ = this;
    page->SetVisible(false);
    page->SetParent(this);
    PlacePage(page);
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Items);
    TabShown();
}

void TPageControl::RemovePage(TTabSheet* page) {
    // TabHiding first hands activity to another tab if this page was active. The check on
    // activePage_ covers an active page whose tab was already hidden.
    if (page->tabVisible_)
        TabHiding(page);
    if (activePage_ == page)
        activePage_ = nullptr;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    page->pageControl_ = nullptr;
    // The parent is cleared only if the sheet is still parented here.
    if (page->GetParent() == this)
        page->SetParent(nullptr);
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Items);
}

void TPageControl::TabHiding(TTabSheet* page) {
    // Acts only on the active page. The tab is marked hidden for a moment so TabCount and TabPage
    // skip it. Then the tab now at the same index, or the last one, is chosen. Example: with tabs
    // A, B, C and B active, hiding B picks TabPage(1) = C; hiding an active C picks min(2,1) = B.
    // The flag is restored for the caller to set or drop.
    if (page != activePage_)
        return;
    // The tab that takes the hidden one's place, or the last one.
    const int index = page->GetTabIndex();
    page->tabVisible_ = false;
    const int count = TabCount();
    SetActivePage(count == 0 ? nullptr : TabPage(std::min(index, count - 1)));
    page->tabVisible_ = true;
}

void TPageControl::TabShown() {
    // Picks the first visible tab only when nothing is active.
    if (!activePage_ && TabCount() > 0)
        SetActivePage(TabPage(0));
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return pages_[static_cast<std::size_t>(index)];
}

int TPageControl::TabCount() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(),
                                          [](const TTabSheet* p) { return p->tabVisible_; }));
}

TTabSheet* TPageControl::TabPage(int tabIndex) const {
    // Maps a visible-tab index to its sheet; a negative or too-large index gives nullptr.
    if (tabIndex < 0)
        return nullptr;
    int index = 0;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_)
            continue;
        if (index == tabIndex)
            return p;
        ++index;
    }
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // Ignores sheets that belong to another page control. It hides the old page and shows the new
    // one, allows nullptr, and never fires OnChange.
    if (page && page->pageControl_ != this)
        return;
    if (page == activePage_)
        return;
    if (activePage_)
        activePage_->SetVisible(false);
    activePage_ = page;
    if (activePage_)
        activePage_->SetVisible(true);
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Selection);
}

int TPageControl::GetActivePageIndex() const {
    return activePage_ ? activePage_->GetPageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
    // An out-of-range index leaves no page active.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)]
                                                    : nullptr);
}

int TPageControl::GetTabIndex() const {
    return activePage_ ? activePage_->GetTabIndex() : -1;
}

void TPageControl::SetTabIndex(int tabIndex) {
    // Unlike SetActivePageIndex, an invalid tab index changes nothing.
    if (TTabSheet* page = TabPage(tabIndex))
        SetActivePage(page);
}

void TPageControl::ClickTab(int tabIndex) {
    TTabSheet* page = TabPage(tabIndex);
    // The user path: OnChange fires only for a real switch on an enabled control.
    if (!GetEnabled() || !page || page == activePage_)
        return;
    SetActivePage(page);
    if (OnChange)
        OnChange(this);
}

const char* TPageControl::ClassName() const {
    return "TPageControl";
}
