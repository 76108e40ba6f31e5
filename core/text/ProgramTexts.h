// SPDX-License-Identifier: MIT
#pragma once

// The program's fixed texts: its title, the data file's name, the worksheet's captions and
// description, and the questions and warnings the windows show. Windows-1252 byte strings.

#include <array>
#include <string>

extern const std::string ProgramTitle;
extern const std::string DataFileName;

// The captions of the worksheet's eight input rows.
extern const std::array<std::string, 8> InputCaptions;
extern const std::string CommentsCaption;  // "User's Notes:"
// The worksheet's description paragraph (Windows-1252; 585 characters).
extern const std::string DescriptionText;

extern const std::string ExitQuestion;          // "Exit from program?", asked by both windows
extern const std::string NoSelectionWarning;    // "You have not selected any text."
