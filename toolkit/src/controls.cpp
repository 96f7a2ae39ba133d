// Controls: bounds with constraints and alignment, fonts that follow the parent, focus and keys.
#include "toolkit/controls.h"

#include "toolkit/exceptions.h"
#include "toolkit/forms.h"

#include "internal.h"

#include <algorithm>

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // Font changes go through FontChangedByUser, which decides whether the control still follows
    // its parent's font.
    Font.OnChange = [this](TObject*) { FontChangedByUser(); };
}

TControl::~TControl() {
    // The control's window goes before it leaves its parent's list.
    toolkit_detail::ControlGone(*this);
    if (parent_)
        parent_->RemoveControl(this);
}

// Called by Free and by the owner's destructor before delete, so ControlGone runs again later in
// ~TControl.
void TControl::BeforeDestruction() {
    // Its window goes while the whole object still stands.
    toolkit_detail::ControlGone(*this);
}

void TControl::FontChangedByUser() {
    // fontSync_ is raised only while the parent's font is copied in, so only direct edits stop the
    // control following its parent. FontChanged then lets a TWinControl pass the font on to its
    // children.
    if (!fontSync_)
        parentFont_ = false;
    FontChanged();
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Font);
}

void TControl::TakeParentFont() {
    if (!parent_ || !parentFont_)
        return;
    // fontSync_ brackets the copy, so any font change notice that it triggers keeps parentFont_
    // set.
    fontSync_ = true;
    Font.Assign(parent_->Font);
    fontSync_ = false;
}

void TControl::TakeParentColor() {
    // Skips the copy and ColorChanged when the color already matches.
    if (!parent_ || !parentColor_ || color_ == parent_->color_)
        return;
    color_ = parent_->color_;
    ColorChanged();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v)
        TakeParentColor();
}

void TControl::SetColor(TColor v) {
    // An explicit color always stops following the parent, even when the value is unchanged.
    parentColor_ = false;
    if (v == color_)
        return;
    color_ = v;
    ColorChanged();
}

void TControl::ColorChanged() {
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Color);
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_)
        return;
    enabled_ = v;
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Enabled);
}

void TControl::Repaint() {
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Look);
}

void TControl::Invalidate() {
    Repaint();
}

void TControl::Refresh() {
    Repaint();
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v)
        TakeParentFont();
}

// Accepts by default; an override may change width and height through the references, or refuse
// the resize.
bool TControl::CanResize(int&, int&) {
    return true;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // A refused resize keeps the old size, but a move still applies. A zero constraint means no
    // limit. Maximums are applied before minimums, so when they conflict the minimum wins:
    // MaxWidth 50, MinWidth 100 and width 200 give 50, then 100.
    if (width != width_ || height != height_) {
        if (!CanResize(width, height)) {
            width = width_;
            height = height_;
        }
        const TSizeConstraints& c = Constraints;
        if (c.MaxWidth > 0 && width > c.MaxWidth)
            width = c.MaxWidth;
        if (c.MinWidth > 0 && width < c.MinWidth)
            width = c.MinWidth;
        if (c.MaxHeight > 0 && height > c.MaxHeight)
            height = c.MaxHeight;
        if (c.MinHeight > 0 && height < c.MinHeight)
            height = c.MinHeight;
    }
    const bool moved = left != left_ || top != top_;
    const bool resized = width != width_ || height != height_;
    if (!moved && !resized)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(moved, resized);
}

void TControl::BoundsChanged(bool, bool resized) {
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Bounds);
    // The parent sets each child's bounds during its own alignment, and the aligning_ check keeps
    // those calls from starting it again. OnResize fires only for size changes.
    if (parent_ && align_ != alNone && !parent_->aligning_)
        parent_->AlignControls();
    if (resized && OnResize)
        OnResize(this);
}

int TControl::GetClientWidth() const {
    // The client size is the outer size minus the frame from FrameWidth and FrameHeight; the
    // setters add the frame back.
    return width_ - FrameWidth();
}

void TControl::SetClientWidth(int v) {
    SetWidth(v + FrameWidth());
}

int TControl::GetClientHeight() const {
    return height_ - FrameHeight();
}

void TControl::SetClientHeight(int v) {
    SetHeight(v + FrameHeight());
}

void TControl::SetVisible(bool v) {
    if (v == visible_)
        return;
    visible_ = v;
    // A hidden aligned control gives up its space, so the parent lays out again.
    if (parent_ && align_ != alNone)
        parent_->AlignControls();
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Visible);
}

void TControl::Show() {
    SetVisible(true);
}

void TControl::Hide() {
    SetVisible(false);
}

void TControl::BringToFront() {
    if (!parent_)
        return;
    // Moves the control to the end of its parent's list, which AlignControls walks in order.
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Look);
}

void TControl::SetAlign(TAlign v) {
    if (v == align_)
        return;
    align_ = v;
    if (parent_)
        parent_->AlignControls();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    // Rejects only itself as parent.
    if (parent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    // The order of steps: leave the old parent, join the new one, take its font and color, then
    // let it lay out.
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) {
        parent_->InsertControl(this);
        TakeParentFont();
        TakeParentColor();
        parent_->AlignControls();
    }
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Parent);
}

void TControl::SetCaption(std::string v) {
    if (v == caption_)
        return;
    caption_ = std::move(v);
    TextChanged();
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Text);
}

TCustomForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    // Walks to the topmost control; this gives null when that control is not a form.
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::Click() {
    // Click and DblClick do nothing while the control is disabled.
    if (enabled_ && OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (enabled_ && OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    // Moving over a control makes its Hint the application's current hint.
    if (Application)
        Application->Hint = Hint;
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

const char* TControl::ClassName() const {
    return "TControl";
}

const char* TGraphicControl::ClassName() const {
    return "TGraphicControl";
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // The controls on it are deleted by their owner later; they must not come back here.
    for (TControl* c : controls_)
        c->parent_ = nullptr;
    controls_.clear();
}

int TWinControl::ControlCount() const {
    return static_cast<int>(controls_.size());
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return controls_[static_cast<std::size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
}

void TWinControl::RemoveControl(TControl* control) {
    // If the removed control is the focused one or contains it, the form loses its active control.
    // The walk can pass through the removed control because its parent_ still points here.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (TCustomForm* form = GetParentForm()) {
        const TWinControl* active = form->GetActiveControl();
        for (const TControl* c = active; c; c = c->GetParent())
            if (c == control) {
                form->SetActiveControl(nullptr);
                break;
            }
    }
    AlignControls();
}

bool TWinControl::CanFocus() const {
    // Walks up from this control and stops with true at the first form. Any hidden or disabled
    // control on the way, this one included, gives false, and so does a chain with no form at the
    // top.
    for (const TControl* c = this; c; c = c->GetParent()) {
        if (dynamic_cast<const TCustomForm*>(c))
            return true;
        if (!c->GetVisible() || !c->GetEnabled())
            return false;
    }
    return false;
}

void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm();
    // Throws when there is no form or the control cannot take focus; on the form itself it changes
    // nothing.
    if (!form || !CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (form != this)
        form->SetActiveControl(this);
}

bool TWinControl::Focused() const {
    const TCustomForm* form = GetParentForm();
    return form && form->GetActiveControl() == this;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    // OnKeyDown can zero the key to skip DoKeyDown; it gets a copy of shift, so its changes do not
    // reach DoKeyDown. The selection notice is sent in every case.
    TShiftState s = shift;
    if (OnKeyDown)
        OnKeyDown(this, key, s);
    if (key != 0)
        DoKeyDown(key, shift);
    // The control's own handling may have moved its caret or selection.
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Selection);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    TShiftState s = shift;
    if (OnKeyUp)
        OnKeyUp(this, key, s);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
    if (key != 0)
        DoKeyPress(key);
    toolkit_detail::ControlChanged(*this, toolkit_detail::Aspect::Selection);
}

RECT TWinControl::AlignArea() const {
    return RECT{0, 0, GetClientWidth(), GetClientHeight()};
}

void TWinControl::AlignControls() {
    // Children are placed in passes: top, bottom, left, right, then client, each pass in list
    // order. Each child takes a slice from the remaining area, measured by its size after
    // SetBounds, since constraints may change it. Example: in a 300 by 200 area, alTop 30 high
    // gets (0,0,300,30), alLeft 50 wide gets (0,30,50,170), and alClient gets (50,30,250,170).
    // Every alClient child gets the same remaining area.
    if (aligning_)
        return;
    aligning_ = true;
    RECT r = AlignArea();
    const auto place = [&](TAlign which) {
        for (TControl* c : controls_) {
            if (c->GetAlign() != which || !c->GetVisible())
                continue;
            const int w = c->GetWidth();
            const int h = c->GetHeight();
            const int areaW = std::max<int>(0, r.right - r.left);
            const int areaH = std::max<int>(0, r.bottom - r.top);
            switch (which) {
            case alTop:
                c->SetBounds(r.left, r.top, areaW, h);
                r.top += c->GetHeight();
                break;
            case alBottom:
                c->SetBounds(r.left, r.bottom - h, areaW, h);
                r.bottom -= c->GetHeight();
                break;
            case alLeft:
                c->SetBounds(r.left, r.top, w, areaH);
                r.left += c->GetWidth();
                break;
            case alRight:
                c->SetBounds(r.right - w, r.top, w, areaH);
                r.right -= c->GetWidth();
                break;
            case alClient:
                c->SetBounds(r.left, r.top, areaW, areaH);
                break;
            case alNone:
                break;
            }
        }
    };
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
        place(a);
    aligning_ = false;
}

void TWinControl::BoundsChanged(bool moved, bool resized) {
    TControl::BoundsChanged(moved, resized);
    // A resized windowed control lays out its children again.
    if (resized)
        AlignControls();
}

void TWinControl::FontChanged() {
    // Only children that follow the parent font copy it in.
    for (TControl* c : controls_)
        if (c->GetParentFont())
            c->TakeParentFont();
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* c : controls_)
        c->TakeParentColor();
}

void TWinControl::ScaleBy(int m, int d) {
    // Scales in 64-bit and truncates toward zero, so ScaleBy(3,2) on 75 gives 112. A zero divisor
    // is ignored.
    if (d == 0)
        return;
    const auto scale = [&](int v) { return static_cast<int>(static_cast<long long>(v) * m / d); };
    ScaleContents(m, d);
    for (TControl* c : controls_) {
        // A windowed child scales its own children and font, and this loop then scales every
        // child's position and size.
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->ScaleBy(m, d);
        else if (!c->GetParentFont())
            c->Font.SetHeight(scale(c->Font.GetHeight()));
        c->SetBounds(scale(c->GetLeft()), scale(c->GetTop()), scale(c->GetWidth()),
                     scale(c->GetHeight()));
    }
    if (!GetParentFont() || !GetParent())
        Font.SetHeight(scale(Font.GetHeight()));
    // Only a control with no parent scales its own size, and it keeps its position.
    if (!GetParent())
        SetBounds(GetLeft(), GetTop(), scale(GetWidth()), scale(GetHeight()));
}

const char* TWinControl::ClassName() const {
    return "TWinControl";
}

const char* TCustomControl::ClassName() const {
    return "TCustomControl";
}
