#pragma once

// The media bin's scrolling view inside a window's content, as the performance phase scrolls
// it: per pixel, over the range of its vertical scroll bar.

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace quorvale::devmodes::perf {

// The right edge of the bin's pane in the content's coordinates: the stored width, or the
// pane's own edge where it is laid out wider (its minimum grows with the text size).
double binPaneEdge(QWidget* content, double binWidth);

// Of the visible scroll views whose right edge, in the content's coordinates, lies within 12
// points of the bin pane's edge, the tallest (the first of equals in finder order); none when
// none fits.
QAbstractScrollArea* binScrollView(QWidget* content, double binWidth);

// How far the bar scrolls: maximum − minimum, 0 when that is not positive.
double scrollRange(const QScrollBar& bar);

}  // namespace quorvale::devmodes::perf
