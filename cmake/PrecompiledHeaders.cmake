# Precompiled headers: the standard library and the heavy library headers most units include,
# parsed once per target instead of once per unit. They only save work; every unit still
# includes what it uses.
# Off by default under a compiler cache: a cache cannot match a unit against a precompiled
# header that differs in every build folder, so with one the plain build is the faster rebuild.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(quorvale_pch_default OFF)
else()
  set(quorvale_pch_default ON)
endif()
option(QUORVALE_PRECOMPILED_HEADERS "Precompile the common library headers" ${quorvale_pch_default})

set(quorvale_pch_standard
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <cstring>
  <expected> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional>
  <random> <set> <span> <string> <string_view> <system_error> <thread> <unordered_map>
  <unordered_set> <utility> <variant> <vector>
  <fmt/format.h> <nlohmann/json.hpp>)
set(quorvale_pch_qt
  <QAbstractButton> <QApplication> <QCoreApplication> <QDialog> <QFileDialog> <QHBoxLayout>
  <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QLocale> <QMainWindow> <QMenu> <QMenuBar>
  <QMouseEvent> <QObject> <QPainter> <QPainterPath> <QPointer> <QPushButton> <QRectF> <QString>
  <QTimer> <QUndoStack> <QVBoxLayout> <QWidget>)
set(quorvale_pch_tests <gtest/gtest.h>)
set(quorvale_pch_qt_tests <QSignalSpy> <QTemporaryDir> <QTest>)

# quorvale_precompiled_headers(target [QT] [TESTS]): the standard set, plus Qt's widgets for a
# target that links them, plus the test frameworks for a test executable (Qt's own when it
# links them).
function(quorvale_precompiled_headers target)
  cmake_parse_arguments(ARG "QT;TESTS" "" "" ${ARGN})
  get_target_property(links ${target} LINK_LIBRARIES)
  # Qt's signals keyword breaks GLib's headers (under libvips) that come after it: in a unity
  # batch, whose units follow one another, they come first, with or without a precompiled
  # header.
  if(ARG_QT AND "PkgConfig::VIPS" IN_LIST links)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
      "#include <vips/vips8>")
  endif()
  if(NOT QUORVALE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers ${quorvale_pch_standard})
  if(ARG_QT)
    # Qt's signals keyword breaks GLib's headers (under libvips) that come after it, so where
    # libvips is linked its headers come first.
    if("PkgConfig::VIPS" IN_LIST links)
      list(APPEND headers <vips/vips8>)
    endif()
    list(APPEND headers ${quorvale_pch_qt})
  endif()
  if(ARG_TESTS)
    list(APPEND headers ${quorvale_pch_tests})
    if(ARG_QT AND "Qt6::Test" IN_LIST links)
      list(APPEND headers ${quorvale_pch_qt_tests})
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 drops the diagnostic pragmas of a precompiled header, among them those with which
    # the standard library silences its own false reports about string copies; a build without
    # precompiled headers (any build under a compiler cache) still checks our code for these.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
      -Wno-stringop-overread)
  endif()
endfunction()
