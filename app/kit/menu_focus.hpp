#pragma once

// Escape leaves the menus as if they had never opened: from an open menu of the bar, or from
// the bar while the keyboard walks it, it closes them and hands the keys back to the widget
// that had them before the menus, with its ring. Letters typed next reach that widget; the bar
// keeps none of them as the letter of another menu.

class QMenuBar;

namespace quorvale::app {

// Makes Escape in `bar`'s menus, those added later too, and on `bar` itself give the keys back.
void returnFocusOnEscape(QMenuBar& bar);

}  // namespace quorvale::app
