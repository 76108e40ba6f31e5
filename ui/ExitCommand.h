// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include "core/text/ProgramTexts.h"
#include "ui/HandlerGuard.h"
#include "ui/ModalSeam.h"
#include "ui/TextConversion.h"

// Exit in either window: asks, and ends the program on Yes.
inline void AskToExit(ModalSeam& seam, QWidget* window)
{
    RunGuarded(seam, window, [&] {
        if (seam.AskYesNo(window, ToQString(ExitQuestion)))
            seam.EndProgram();
    });
}
