// SPDX-License-Identifier: MIT
#pragma once

class QPlainTextEdit;
class QWidget;

// The layout is measured with Liberation Sans (Arial's metrics). Where "Arial" resolves to a
// wider font, as DejaVu Sans on a system without Liberation, a caption would be clipped; then
// its font alone is made smaller, a pixel at a time, until the caption shows whole. With the
// measured fonts nothing changes.

// Every label, button and group box title of the window.
void FitCaptions(QWidget* window);

// A read-only text box whose whole text must show without scrolling.
void FitTextToBox(QPlainTextEdit* box);
