#pragma once

// app/keys: the key router, key chords, and the focus and selection keys.
//
// Single-key commands for the whole application: one event filter, installed once on the
// application, sends the catalog's plain keys (play, shuttle, stepping, cuts, start and end,
// delete, zoom to fit) to the workspace of the window they were pressed in and serves the
// tour's keys while the tour runs. Keys pass untouched in a window showing a sheet (as its sheet
// host says), to the menu bar (the keys an open menu passes on to it too), in windows without a
// workspace, with Ctrl, Alt or Meta held (the menus own those), to a focused control that works
// with that key (focus_keys.hpp), and, for the single-key commands, whenever the focus is on a
// control rather than a panel's canvas. Nor does it take F6 or F10, which move between the
// panels and open the menus. A key the router serves goes no further.

#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace quorvale::app {

class Workspace;

enum class TourKeyAction { back, next, end };

// The tour's keys, all without modifiers: ← back, → or Return next, Esc end.
std::optional<TourKeyAction> tourKeyAction(const QKeyEvent& event);

// Marks the tour's card: while the tour runs, the focus is in it and the tour's keys are its
// own there, Return doing what the card's focused button does; elsewhere too, but for a text
// field's.
void markTourCard(QWidget* card);
bool isInTourCard(const QWidget* widget);
// What a button of the card does, for Return while it has the focus.
void setTourButtonAction(QWidget* button, TourKeyAction action);

// A focused QLineEdit, QTextEdit, QPlainTextEdit or spin box that can be written to.
bool isEditableField(const QWidget* widget);

struct KeyRouterOptions {
  // The workspace of a top-level window, if it has one; the window registry's by default.
  std::function<Workspace*(QWidget* window)> workspaceFor;
};

class KeyRouter : public QObject {
  Q_OBJECT

 public:
  // Installs the router on the application once; later calls change nothing and return the
  // router already installed.
  static KeyRouter& install(KeyRouterOptions options);
  // The installed router, if any.
  static KeyRouter* installed();

  // Whether the key was consumed; `receiver` is the widget the key was sent to.
  bool route(QWidget* receiver, QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Decision { pass, toControl, tour, command };

  explicit KeyRouter(KeyRouterOptions options);
  Decision decide(QWidget* receiver, const QKeyEvent& event, Workspace** workspace) const;

  KeyRouterOptions options_;
};

}  // namespace quorvale::app
