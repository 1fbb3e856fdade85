// The desktop entry and the project file type the repository installs: valid for the desktop's
// tools, and a file manager that reads the type knows "*.quorvale" as a JSON project.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

namespace desktop_files_test {

const QString dataFolder = QStringLiteral(QUORVALE_TEST_DATA_DIR "/../data");

// Runs `program` and gives its exit status, or -1 when it could not run.
int run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

TEST(DesktopFiles, TheDesktopEntryIsValid) {
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
  EXPECT_EQ(run(validator, {dataFolder + QStringLiteral("/com.dervanth.quorvale.desktop")}), 0);
}

// Run as a child with the private type database on its data path (see below).
TEST(DesktopFiles, ChildReadsTheProjectType) {
  if (std::getenv("QUORVALE_MIME_CHILD") == nullptr) GTEST_SKIP() << "run by ProjectFilesAreKnown";
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QStringLiteral("a.quorvale"), QMimeDatabase::MatchExtension);
  EXPECT_EQ(type.name(), QStringLiteral("application/x-quorvale-project"));
  EXPECT_TRUE(type.inherits(QStringLiteral("application/json")));
}

TEST(DesktopFiles, ProjectFilesAreKnownOnceTheTypeIsInstalled) {
  const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  if (updater.isEmpty()) GTEST_SKIP() << "update-mime-database is not installed";
  QTemporaryDir share;
  ASSERT_TRUE(share.isValid());
  const QString mime = share.filePath(QStringLiteral("mime"));
  ASSERT_TRUE(QDir().mkpath(mime + QStringLiteral("/packages")));
  ASSERT_TRUE(QFile::copy(dataFolder + QStringLiteral("/com.dervanth.quorvale.xml"),
                          mime + QStringLiteral("/packages/com.dervanth.quorvale.xml")));
  ASSERT_EQ(run(updater, {mime}), 0);

  // Qt reads the type database once per process: a child sees the private one from the start.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUORVALE_MIME_CHILD"), QStringLiteral("1"));
  environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                     share.path() + QStringLiteral(":/usr/local/share:/usr/share"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), share.filePath(QStringLiteral("home")));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=DesktopFiles.ChildReadsTheProjectType")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace desktop_files_test
