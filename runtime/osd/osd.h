// The on-screen window manager: the windows of the table, their display time, fading and closing.
#pragma once

#include "form_slots.h"

#include <toolkit.h>
#include <windows.h>

#include <cstdint>
#include <string>

// Creates the kind's window on first use, gives it display time and transparency; shows a new
// window (a dialog modally). True when the kind's window exists afterwards.
bool ShowForm(std::int16_t kind);
// The kind's window as it is now (its global instance), or none.
TForm* KindForm(int kind);
// How often ShowForm has run for the kind: a window shown again with the same contents is
// still a new showing.
unsigned OsdShowCount(std::int16_t kind);
// The 100 ms tick (form null); given a window, closes that window at once.
void OsdTick(TForm* form);

void OsdShowText(const std::string& text, const std::string& picture);
void OsdShowClock(bool toggle);
void OsdShowBar(const std::string& text, std::int32_t value, const std::string& picture);
// closed: told when the window closes; none for a window nobody waits on.
void OsdShowList(const TStringList& list, TChoiceClosed closed = nullptr);
// mode 0: time of day, 1: number.
void OsdShowInput(std::int16_t mode, TChoiceClosed closed = nullptr);

// Seconds below one day as a time of day in the system's long time format.
std::string SecondsToTimeText(std::int32_t seconds);
