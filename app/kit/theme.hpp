#pragma once

// The one dark palette of the interface, and the shortening of paths for display. Every colour
// is an opaque sRGB constant; shades (the accent at some opacity) are derived where drawn.

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QApplication;

namespace quorvale::app::Theme {

inline constexpr QColor background{20, 20, 22};
inline constexpr QColor panel{28, 28, 32};
inline constexpr QColor raised{37, 37, 42};
inline constexpr QColor hover{47, 47, 54};
inline constexpr QColor separator{58, 58, 66};
inline constexpr QColor textPrimary{233, 233, 238};
inline constexpr QColor textSecondary{156, 156, 168};
inline constexpr QColor textTertiary{108, 108, 120};
inline constexpr QColor accent{245, 165, 36};
inline constexpr QColor onAccent{26, 20, 8};
inline constexpr QColor clip{76, 111, 168};
inline constexpr QColor clipAlternate{111, 143, 196};
inline constexpr QColor success{60, 154, 107};
inline constexpr QColor danger{229, 83, 75};

// Colours only the canvases use (timeline lanes and clips, the soundtrack lane).
inline constexpr QColor lane{24, 24, 27};
inline constexpr QColor clipDark{27, 42, 68};
inline constexpr QColor successDark{36, 84, 61};

// `colour` with its opacity replaced.
QColor withOpacity(QColor colour, double opacity);

// The accent at 0.8 opacity: the border of a focused field and the ring of a control the
// keyboard focused.
QColor focusRing();

// The palette Qt's own widgets and dialogs draw with, made from the colours above.
QPalette palette();

// Fusion style with the palette, the interface font and the icon theme; called once at start-up
// (and by tests that look at pixels).
void install(QApplication& application);

// The folder paths are shortened against: the user database's entry for the real user id when
// it names a home folder in valid UTF-8, else $HOME. The database comes first because a
// sandboxed process's $HOME names its container, not the folder the user knows as home.
std::string homeFolder();

// `path` with a leading `home` (the whole path, or followed by "/") written as "~". No links
// are resolved and nothing touches the file system.
std::string abbreviatePath(std::string_view path, std::string_view home);
std::string abbreviatePath(std::string_view path);
QString abbreviatePath(const QString& path);

}  // namespace quorvale::app::Theme
