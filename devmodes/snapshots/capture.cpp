/*
 * Turns a widget tree into an image and, for scenes, into a PNG with an index entry. snapshot()
 * calls render(), which builds a hidden window round the root, settles it, grabs it and tears it
 * down, and then hands the image to writePng(). What was written is recorded in the process-wide
 * SnapshotOutput, which writeIndex() reads, so it has to run after the scenes. Set the output's
 * directory before the first snapshot, or pictures land in the current one.
 */
#include "devmodes/snapshots/capture.hpp"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QSaveFile>
#include <QVBoxLayout>
#include <cstdio>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "devmodes/snapshots/settle.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

// Comes on top of the requested size: a titled request of 380×620 points is captured as 380×648.
constexpr int titleStripHeight = 28;

QWidget* titleStrip(const QString& title) {
  QWidget* strip = app::filled(new QWidget, app::Theme::raised);
  strip->setFixedHeight(titleStripHeight);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(title);
  label->setFont(app::KitFonts::font(label, 13, app::FontWeight::semibold));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, app::Theme::textPrimary);
  label->setPalette(palette);
  row->addWidget(label, 0, Qt::AlignCenter);
  return strip;
}

// The first workspace alone decides; without any, or when it has no assets, the title is the
// untitled one.
QString windowTitle(const std::vector<app::Workspace*>& workspaces) {
  if (!workspaces.empty() && !workspaces.front()->project().assets.empty())
    return QStringLiteral("Sunrise Timelapse");
  return QStringLiteral("Untitled");
}

}  // namespace

SnapshotOutput& SnapshotOutput::shared() {
  static SnapshotOutput output;
  return output;
}

std::expected<Capture, std::string> render(std::unique_ptr<QWidget> root,
                                           const RenderRequest& request) {
  auto window = std::make_unique<QWidget>();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  app::filled(window.get(), request.titled ? app::Theme::raised : app::Theme::background);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Ties the window to its layout's size hint, so it follows the content's fixed size and needs no
  // resize of its own.
  column->setSizeConstraint(QLayout::SetFixedSize);
  if (request.titled) {
    const QString title = windowTitle(request.workspaces);
    window->setWindowTitle(title);
    column->addWidget(titleStrip(title));
  }
  auto* content = new QWidget;
  auto* holder = new QVBoxLayout(content);
  holder->setContentsMargins(0, 0, 0, 0);
  // From here the widget tree owns the root: addWidget() below makes it a child of the content,
  // and deleting the window deletes it too.
  QWidget* shown = root.release();
  // Sheets are dialogs of their own; here they are part of the capture window.
  if (shown->isWindow()) shown->setWindowFlags(Qt::Widget);
  // The subject is given exactly the content's size. Aligned in the layout it would be sized
  // by its height for the width instead, which for a sheet with wrapping text need not be the
  // fixed height it was given, and the capture's background would show above and below it.
  holder->addWidget(shown);
  // Called again after the prepare action, which may have resized the root. Both widgets are set,
  // as the content fixes the window's size and the root has to fill it.
  const auto applySize = [&] {
    content->setFixedSize(request.size);
    shown->setFixedSize(request.size);
  };
  applySize();
  column->addWidget(content);
  // The workspaces are tied to this window only while it is rendered; the removal further down has
  // to run before the window is deleted.
  for (app::Workspace* workspace : request.workspaces)
    app::WorkspaceRegistry::shared().registerWindow(workspace, window.get());

  window->show();
  settle(*window, request.workspaces);
  if (request.prepare) {
    request.prepare();
    settle(*window, request.workspaces);
    applySize();
    settle(*window, request.workspaces);
  }

  const QPixmap grabbed = window->grab();
  Capture capture;
  // Read while the window is still shown, because isVisible() is false for a label under a hidden
  // parent. Labels on pages that aren't in the picture are left out that way.
  for (const QLabel* label : window->findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty())
      capture.texts.push_back(label->text().toStdString());
  // A failed grab stays null through the conversion. It is tested only after the cleanup, so the
  // workspaces are unregistered in that case too.
  capture.image = grabbed.toImage().convertToFormat(QImage::Format_RGBA8888);
  capture.points = grabbed.deviceIndependentSize().toSize();
  for (app::Workspace* workspace : request.workspaces)
    app::WorkspaceRegistry::shared().remove(workspace);
  window.reset();
  if (capture.image.isNull()) return std::unexpected(cannotCapture(request.name));
  return capture;
}

Outcome writePng(const QImage& image, const std::filesystem::path& file) {
  QSaveFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly)) return std::unexpected(out.errorString().toStdString());
  if (!image.save(&out, "PNG")) {
    // Drops the temporary file, so an earlier picture of the same name stays as it was.
    out.cancelWriting();
    return std::unexpected(out.error() != QFileDevice::NoError
                               ? out.errorString().toStdString()
                               : "couldn't encode " + file.filename().string() + " as PNG");
  }
  if (!out.commit()) return std::unexpected(out.errorString().toStdString());
  return {};
}

Outcome snapshot(std::unique_ptr<QWidget> root, const std::string& name, QSize size, bool titled,
                 std::vector<app::Workspace*> workspaces, const std::string& description) {
  auto captured = render(std::move(root), {name, size, std::move(workspaces), titled, {}});
  if (!captured) return std::unexpected(captured.error());
  SnapshotOutput& output = SnapshotOutput::shared();
  if (auto written = writePng(captured->image, output.directory / (name + ".png")); !written)
    return written;
  // Reached only once the file is in place. A repeated name adds a second index entry but replaces
  // the texts, just as it replaces the picture.
  output.indexEntries.push_back({name, description});
  output.shownTexts[name] = std::move(captured->texts);
  std::printf("  %s.png  %d\u00d7%d pt \u2014 %s\n", name.c_str(), captured->points.width(),
              captured->points.height(), description.c_str());
  return {};
}

Outcome writeIndex(const std::filesystem::path& folder) {
  const auto& entries = SnapshotOutput::shared().indexEntries;
  QSaveFile out(QString::fromStdString((folder / "INDEX.txt").string()));
  const std::string text = indexText(entries);
  // The steps run in this order and stop at the first that fails, a short write included. Without
  // the commit QSaveFile discards what was written.
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !out.commit())
    return std::unexpected(out.errorString().toStdString());
  std::printf("\u2713 wrote %zu snapshots to %s\n", entries.size(), folder.c_str());
  return {};
}

QSize fittingSize(QWidget& sheet) {
  sheet.ensurePolished();
  if (QLayout* layout = sheet.layout()) layout->activate();
  // The maximum is applied last and so wins over hint and minimum. A sheet with wrapping text then
  // gets the height it needs at that final width, in place of the hint's.
  QSize size = sheet.sizeHint().expandedTo(sheet.minimumSize()).boundedTo(sheet.maximumSize());
  if (sheet.hasHeightForWidth()) size.setHeight(sheet.heightForWidth(size.width()));
  return size;
}

}  // namespace quorvale::devmodes::snapshots
