#pragma once

// The 1-point separator line between the export sheet's bands.

class QWidget;

namespace quorvale::app {

QWidget* separatorLine();

}  // namespace quorvale::app
