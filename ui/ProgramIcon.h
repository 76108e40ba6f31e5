// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The program's icon: the icon theme's (the installed hicolor icon, or an icon theme's own
// drawing of it), else the copy built into the program, so that a program run from its
// build folder has its icon too. Both are SVG, drawn by Qt's SVG icon engine (libqt6svg6).
QIcon ProgramIcon();
