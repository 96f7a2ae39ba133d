// How the command wizard's fields become step rows: numbers as text, the names by which the
// wizard's lists show the keyword lists' rows, and the rows of each step type.
#pragma once

#include "keyword_lists.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Plain decimal text: an optional minus sign, no leading zeros, no separators.
std::string IntToText(std::int32_t value);

// The name a row is shown by in the wizards' lists: its display text, or its keyword while the
// language file gives it none (an empty entry would read as no choice at all).
std::string ShownName(const TKeyword& row);
// The value of the first row shown by that name: a row whose display text matches (without
// regard to case), else a row without display text whose keyword matches; -1 for none. So a
// missing language file never turns every choice into the first row.
std::int16_t ShownToValue(const TKeyword* list, int count, const std::string& shown);

// What a numeric field of the wizard holds: an optional minus sign and digits, with one decimal
// point where decimals are allowed; at least one digit.
bool IsWholeNumberText(const std::string& text);
bool IsDecimalNumberText(const std::string& text);

// The MOUSEVENT values that press or release a button: they take no value.
bool IsMouseButtonEvent(std::int16_t event);
// The changebuf operations that take no value.
bool ChangebufTakesNoValue(const std::string& operation);

// What the wizard's fields hold of one step.
struct TStepFields {
    std::int16_t Type = -1;              // the CMDTYPE value chosen
    bool TextBuffer = false;             // the text buffer chosen, else the number buffer
    std::array<std::string, 4> Params{}; // the texts of the fields 1 to 4
    int Chosen = -1;                     // the row chosen in the list of field 1
};

// The keyword lists whose rows the fields name, each of its list's row count.
struct TStepLists {
    const TKeyword* CmdType;
    const TKeyword* VKey;
    const TKeyword* MousEvent;
    const TKeyword* RcMode;
};
// The runtime's lists, with the display texts the language file gave them.
TStepLists RuntimeStepLists();

// A command grid row without the command's name: the type's keyword and four parameters.
using TStepRow = std::array<std::string, 5>;

// The rows one step becomes, in the form the saver stores and the step interpreter reads.
std::vector<TStepRow> EncodeStep(const TStepFields& step, const TStepLists& lists);
