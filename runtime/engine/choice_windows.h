// The list chooser and the input window as the remote drives them: while one is up the remote is
// in its mode, and its close gives the mode back and resumes a command waiting for the choice.
#pragma once

#include <toolkit.h>

#include <cstdint>

void ShowChoiceList(const TStringList& list);
// mode 0: time of day, 1: number.
void ShowChoiceInput(std::int16_t mode);
