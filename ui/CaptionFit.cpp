// SPDX-License-Identifier: MIT
#include "ui/CaptionFit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextLayout>

namespace {

// Below this a caption would be harder to read than a clipped one.
constexpr int SmallestPixelSize = 9;

// The width the control asks for, and a line of its font in its height.
bool CaptionFits(const QWidget* widget)
{
    const auto* group = qobject_cast<const QGroupBox*>(widget);
    const int width = group ? group->minimumSizeHint().width() : widget->sizeHint().width();
    return width <= widget->width() && widget->fontMetrics().height() <= widget->contentsRect().height();
}

bool HasCaption(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty() && !label->wordWrap();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().isEmpty();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return !group->title().isEmpty();
    return false;
}

void SetPixelSize(QWidget* widget, int pixelSize)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    widget->setFont(font);
}

// The height the text takes in the box, wrapped as the box wraps it.
qreal TextHeight(const QPlainTextEdit* box, const QFont& font, qreal width)
{
    QTextOption option;
    option.setWrapMode(box->wordWrapMode());
    // As the box lays out its lines: with the leading below each.
    qreal height = 0;
    for (const QString& paragraph : box->toPlainText().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
    }
    return height;
}

}  // namespace

void FitCaptions(QWidget* window)
{
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!HasCaption(widget))
            continue;
        while (!CaptionFits(widget) && widget->font().pixelSize() > SmallestPixelSize)
            SetPixelSize(widget, widget->font().pixelSize() - 1);
    }
}

void FitTextToBox(QPlainTextEdit* box)
{
    const qreal margin = box->document()->documentMargin();
    const QRect contents = box->contentsRect();
    const int scrollBar =
        box->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? box->verticalScrollBar()->sizeHint().width() : 0;
    const qreal width = contents.width() - scrollBar - 2 * margin;
    // The box scrolls unless a pixel is left below the last line and its margin.
    const qreal height = contents.height() - 2 * margin - 1;
    QFont font = box->font();
    while (TextHeight(box, font, width) > height && font.pixelSize() > SmallestPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    box->setFont(font);
}
