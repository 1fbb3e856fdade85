#pragma once

// What the command line asks of a launch, read before any application object exists.
//
// Options are whole arguments, matched exactly and case-sensitively; the first occurrence of
// an option counts. The modes take precedence in this order: the snapshot mode, the sandbox
// check, the self-check, then an ordinary launch (with the onboarding reset when asked). Other
// arguments that do not begin with "-" are project files to open, in order; the self-check
// opens none.

#include <QString>
#include <QStringList>

namespace quorvale::app {

struct LaunchOptions {
  enum class Mode { normal, snapshots, sandboxCheck, smokeTest };

  Mode mode = Mode::normal;
  QString snapshotFolder;        // the snapshot mode's output folder, as given ("snapshots")
  QString sandboxPhase;          // the sandbox check's phase, as given (may be empty)
  bool resetOnboarding = false;  // only in an ordinary launch
  QStringList files;             // projects to open, as given

  bool operator==(const LaunchOptions&) const = default;
};

// `arguments` holds the program's path first, as `argv` does. The mode is read from the raw
// command line, before Qt exists; the files from the list Qt leaves once it took its own
// options (`QCoreApplication::arguments()`), so "-style Fusion" opens no file "Fusion".
LaunchOptions parseLaunch(const QStringList& arguments);

}  // namespace quorvale::app
