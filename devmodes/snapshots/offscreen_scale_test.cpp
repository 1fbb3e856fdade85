// The snapshot mode draws everything at 2× through Qt's scale factor: a grab then gives two
// pixels per point while the logical DPI stays 96, so point sizes keep their meaning. The
// scale factor is read when the application object is made, so the check runs in a process of
// its own: this test binary again, with the mode's environment.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

namespace quorvale::devmodes::snapshots {
namespace {

constexpr const char* childVariable = "QUORVALE_OFFSCREEN_SCALE_CHILD";

TEST(OffscreenScale, ScaleFactorTwoKeepsTheLogicalDpiAndDoublesTheGrab) {
  if (std::getenv(childVariable) != nullptr) {
    if (QCoreApplication::instance() != nullptr) GTEST_SKIP() << "an application exists already";
    int argc = 1;
    char name[] = "offscreen-scale";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    EXPECT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96);
    QWidget widget;
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.setFixedSize(30, 20);
    widget.show();
    const QImage grabbed = widget.grab().toImage();
    EXPECT_EQ(grabbed.size(), QSize(60, 40));
    EXPECT_EQ(QFontInfo(QFont("Sans", 12)).pixelSize(), 16);
    return;
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(childVariable, "1");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("QT_QPA_OFFSCREEN_NO_GLX", "1");
  environment.insert("QT_SCALE_FACTOR", "2");
  child.setProcessEnvironment(environment);
  child.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
              {"--gtest_filter=OffscreenScale.*"});
  ASSERT_TRUE(child.waitForFinished(120'000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

}  // namespace
}  // namespace quorvale::devmodes::snapshots
