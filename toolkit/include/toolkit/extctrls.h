// Panels, images and timers.
#pragma once

#include "toolkit/classes.h"
#include "toolkit/controls.h"
#include "toolkit/graphics.h"

#include <cstdint>

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);

    // A new panel gets a raised outer bevel one pixel wide, no inner bevel, no border width and no
    // border style.
    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;
    TBorderStyle BorderStyle = bsNone;

    const char* ClassName() const override;

protected:
    RECT AlignArea() const override;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);

    // TPicture deletes its copy operations, so a TImage cannot be copied; another image's contents
    // come over through Picture.Assign.
    TPicture Picture;
    bool Center = false;
    bool Proportional = false;
    bool Stretch = false;
    bool Transparent = false;
    bool AutoSize = false;

    const char* ClassName() const override;
};

// Fires OnTimer every Interval milliseconds of the message loop's clock while Enabled.
// Enabling a disabled timer, or changing the interval, starts the interval anew.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    // Writes to Enabled and Interval go through SetEnabled and SetInterval, where the interval is
    // started anew; the fields below only hold the values.
    Property<bool, TTimer> Enabled{this, &TTimer::GetEnabled, &TTimer::SetEnabled};
    Property<unsigned, TTimer> Interval{this, &TTimer::GetInterval, &TTimer::SetInterval};
    TNotifyEvent OnTimer;

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool v);
    unsigned GetInterval() const { return interval_; }
    void SetInterval(unsigned v);

    const char* ClassName() const override;

private:
    friend struct TimerAccess;
    void Update();
    void Fire();
    // A new timer starts enabled with a 1000 ms interval, so unless it is disabled it fires
    // OnTimer once a second of the message loop's clock.
    bool enabled_ = true;
    unsigned interval_ = 1000;
};
