/*
 * Gives the application its look and shortens paths for display. The install() function sets the
 * style, palette, icon theme and font, then leaves a connection that sets the font again when the
 * text size changes. The palette and the focus ring are built from the header's colour constants.
 * The shorter abbreviatePath overloads end in the two-argument one, with homeFolder() looked up
 * afresh on each call.
 */
#include "app/kit/theme.hpp"

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>
#include <cstdlib>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme_style.hpp"
#include "app/platform/symbol_icons.hpp"

namespace quorvale::app::Theme {

namespace {

// Malformed bytes decode to U+FFFD, which encodes back as EF BF BD, so a lone FF byte fails the
// comparison. A genuine U+FFFD survives the round trip, and the second test turns that down too.
bool isValidUtf8(std::string_view text) {
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  QString decoded = QString::fromUtf8(bytes);
  return decoded.toUtf8() == bytes && !decoded.contains(QChar::ReplacementCharacter);
}

}  // namespace

QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

QColor focusRing() {
  return withOpacity(accent, 0.8);
}

QPalette palette() {
  QPalette p;
  // The groups differ only in WindowText, Text and ButtonText, which are dimmed when disabled.
  // Inactive equals Active, so a window keeps its colours when it loses the focus.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor text = disabled ? textTertiary : textPrimary;
    p.setColor(group, QPalette::Window, panel);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, background);
    p.setColor(group, QPalette::AlternateBase, raised);
    p.setColor(group, QPalette::ToolTipBase, raised);
    p.setColor(group, QPalette::ToolTipText, textPrimary);
    p.setColor(group, QPalette::PlaceholderText, textTertiary);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Button, raised);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::BrightText, textPrimary);
    p.setColor(group, QPalette::Highlight, accent);
    p.setColor(group, QPalette::HighlightedText, onAccent);
    p.setColor(group, QPalette::Light, hover);
    p.setColor(group, QPalette::Midlight, hover);
    p.setColor(group, QPalette::Mid, separator);
    p.setColor(group, QPalette::Dark, background);
    p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(group, QPalette::Link, accent);
    p.setColor(group, QPalette::LinkVisited, accent);
  }
  return p;
}

void install(QApplication& application) {
  // QApplication takes ownership of the style, so nothing here deletes it.
  QApplication::setStyle(new ThemeStyle);
  QApplication::setPalette(palette());
  installSymbolIconTheme();
  application.setFont(KitFonts::applicationFont());
  // Qt's own widgets take their text from the application font (menus and context menus, file
  // panels, alerts, the fields and labels of our windows that set no font of their own), so it
  // follows the text size and they follow it, the open ones included.
  QObject::connect(&TextScale::shared(), &TextScale::changed, &application,
                   [&application] { application.setFont(KitFonts::applicationFont()); });
}

std::string homeFolder() {
  // getpwuid_r with a buffer of our own: the static entry getpwuid returns may be overwritten
  // by any other caller.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit; the buffer is then 16384 bytes.
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* result = nullptr;
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked. The
  // folder name points into the buffer and is copied into the returned string before the buffer
  // goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && *result->pw_dir && isValidUtf8(result->pw_dir))
    return result->pw_dir;
  const char* home = std::getenv("HOME");
  // An unset HOME gives an empty string, which abbreviatePath takes as nothing to shorten.
  return home ? home : "";
}

std::string abbreviatePath(std::string_view path, std::string_view home) {
  if (home.empty()) return std::string(path);
  if (path == home) return "~";
  // The slash test keeps a match to whole folder names: with /home/ana, nine characters long,
  // /home/anabel/x has a b at index 9 and stays as it is. The size test has to come first, so that
  // the index is inside the path.
  if (path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/')
    return "~" + std::string(path.substr(home.size()));
  return std::string(path);
}

std::string abbreviatePath(std::string_view path) {
  return abbreviatePath(path, homeFolder());
}

QString abbreviatePath(const QString& path) {
  return QString::fromStdString(abbreviatePath(path.toStdString()));
}

}  // namespace quorvale::app::Theme
