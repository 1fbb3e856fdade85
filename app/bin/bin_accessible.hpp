#pragma once

// The bin's grid and list to assistive technology: a list whose items are the photos shown, in
// the order shown. A grid item is named by its file name and reads "Selected" as its value
// while selected; a list item adds the pixel size ("Sunrise 001.jpg, 1920 by 1080"). Pressing
// an item selects it as a click does, and the accessible focus follows the bin's anchor.

namespace quorvale::app {

class BinItemView;

// Installs the interface (once) and keeps the view's items current for listeners.
void watchBinAccessibility(BinItemView* view);

}  // namespace quorvale::app
