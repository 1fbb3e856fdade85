#include "app/inspector/overlays_inspector.hpp"

#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

#include "app/inspector/inspector_text.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/inspector_text_field.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/property_row.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

constexpr std::chrono::milliseconds typingPause{800};

// Sets the text unless the user is typing in the field: the echo of their own edit would
// move the cursor.
void showText(InspectorTextField* field, const QString& text) {
  if (field && !field->editorHasFocus() && field->draft() != text) field->setText(text);
}

}  // namespace

OverlaysInspector::OverlaysInspector(Workspace& workspace, QWidget* parent)
    : TabInspector(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.overlays"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  InspectorSectionOptions burnIn;
  burnIn.id = "overlays.burnIn";
  burnIn.title = QStringLiteral("Burn-in");
  burnIn.content = [this] { return makeBurnInRows(); };
  burnIn_ = new SectionHost(std::move(burnIn), layout_, this, [this] {
    auto* toggle = new MiniSwitch(QStringLiteral("Burn-in"));
    toggle->setOn(workspace_.project().overlay.burnIn.has_value());
    toggle->action = [this](bool on) { workspace_.setBurnInEnabled(on); };
    return toggle;
  });

  InspectorSectionOptions watermark;
  watermark.id = "overlays.watermark";
  watermark.title = QStringLiteral("Watermark");
  watermark.content = [this] { return makeWatermarkRows(); };
  watermark_ = new SectionHost(std::move(watermark), layout_, this, [this] {
    auto* toggle = new MiniSwitch(QStringLiteral("Watermark"));
    toggle->setOn(workspace_.project().overlay.watermark.has_value());
    toggle->action = [this](bool on) { workspace_.setWatermarkEnabled(on); };
    return toggle;
  });
  layout_->addStretch(1);

  connect(&workspace_, &Workspace::projectChanged, this, &OverlaysInspector::scheduleRefresh);
  refreshNow();
}

QWidget* OverlaysInspector::makeBurnInRows() {
  auto* field = new InspectorTextField(QStringLiteral("Burn-in text"));
  field->setPrompt(QStringLiteral("{filename}"));
  field->onChange = [this](const QString& text) {
    const std::string typed = text.toStdString();
    workspace_.applyCoalescedOverlay(QStringLiteral("burnIn.template"), QStringLiteral("Edit Burn-in"),
                                     typingPause, [typed](OverlaySettings& overlay) {
                                       if (overlay.burnIn) overlay.burnIn->templateText = typed;
                                     });
  };
  burnInText_ = field;
  dirty_ = true;
  QTimer::singleShot(0, this, [this] { if (dirty_) refreshNow(); });
  return new PropertyRow(QStringLiteral("Text"), field, Qt::AlignTop);
}

QWidget* OverlaysInspector::makeWatermarkRows() {
  auto* field = new InspectorTextField(QStringLiteral("Watermark text"));
  field->onChange = [this](const QString& text) {
    const std::string typed = text.toStdString();
    workspace_.applyCoalescedOverlay(QStringLiteral("watermark.text"),
                                     QStringLiteral("Edit Watermark"), typingPause,
                                     [typed](OverlaySettings& overlay) {
                                       if (overlay.watermark) overlay.watermark->text = typed;
                                     });
  };
  watermarkText_ = field;
  dirty_ = true;
  QTimer::singleShot(0, this, [this] { if (dirty_) refreshNow(); });
  return new PropertyRow(QStringLiteral("Text"), field, Qt::AlignTop);
}

void OverlaysInspector::refreshNow() {
  dirty_ = false;
  const OverlaySettings& overlay = workspace_.project().overlay;
  const auto& burnIn = overlay.burnIn;
  const auto& watermark = overlay.watermark;
  // A section whose overlay is off keeps only its header.
  burnIn_->setState(burnIn ? qtext(burnIn->templateText) : QStringLiteral("Off"), false);
  if (auto* toggle = qobject_cast<MiniSwitch*>(burnIn_->accessory())) toggle->setOn(burnIn.has_value());
  if (auto* field = burnInText_.data()) {
    if (QWidget* row = field->parentWidget()) row->setVisible(burnIn.has_value());
    if (burnIn) showText(field, qtext(burnIn->templateText));
  }
  QString watermarkSummary = QStringLiteral("Off");
  if (watermark)
    watermarkSummary = watermark->imagePath
                           ? QString::fromStdString(
                                 std::filesystem::path(*watermark->imagePath).filename().string())
                           : qtext(watermark->text);
  watermark_->setState(watermarkSummary, false);
  if (auto* toggle = qobject_cast<MiniSwitch*>(watermark_->accessory()))
    toggle->setOn(watermark.has_value());
  if (auto* field = watermarkText_.data()) {
    if (QWidget* row = field->parentWidget()) row->setVisible(watermark.has_value() && !watermark->imagePath);
    if (watermark) showText(field, qtext(watermark->text));
  }
}

}  // namespace quorvale::app
