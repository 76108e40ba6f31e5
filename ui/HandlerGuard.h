// SPDX-License-Identifier: MIT
#pragma once

// Every window handler runs inside this guard: a file or printer failure (IoError) shows
// the error box and skips the rest of the handler.

#include <exception>
#include <utility>

#include "core/files/IoError.h"
#include "ui/ModalSeam.h"

template <typename Handler>
void RunGuarded(ModalSeam& seam, QWidget* parent, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const IoError& error) {
        seam.ShowError(parent, QString::fromStdString(error.what()));
    }
}
