#include "app/inspector/section_host.hpp"

#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/kit_buttons.hpp"
#include "app/workspace/preferences.hpp"

namespace quorvale::app {

SectionHost::SectionHost(InspectorSectionOptions options, QVBoxLayout* layout, QObject* parent,
                         std::function<QWidget*()> makeAccessory)
    : QObject(parent), makeAccessory_(std::move(makeAccessory)), options_(std::move(options)),
      layout_(layout) {
  if (makeAccessory_) options_.headerAccessory = makeAccessory_();
  section_ = new InspectorSection(options_, layout_->parentWidget());
  shownSummary_ = options_.summary;
  layout_->addWidget(section_);
  // Collapsing comes from the shared preference; remake after the section has followed it.
  connect(&Preferences::shared(), &Preferences::collapsedInspectorSectionsChanged, this,
          [this] { QTimer::singleShot(0, this, &SectionHost::remakeIfStale); });
}

void SectionHost::setState(const QString& summary, bool canReset, bool canApplyToAll) {
  options_.summary = summary;
  options_.canReset = canReset;
  options_.canApplyToAll = canApplyToAll;
  if (IconButton* reset = section_->resetButton()) reset->setEnabled(canReset);
  if (SectionTextButton* apply = section_->applyToAllButton()) apply->setEnabled(canApplyToAll);
  remakeIfStale();
}

void SectionHost::setVisible(bool visible) {
  section_->setVisible(visible);
}

void SectionHost::setTitle(const QString& title) {
  if (options_.title == title) return;
  options_.title = title;
  remake();
}

void SectionHost::remakeIfStale() {
  if (!section_->isCollapsed() || shownSummary_ == options_.summary) return;
  remake();
}

void SectionHost::remake() {
  const bool hidden = section_->isHidden();
  if (makeAccessory_) options_.headerAccessory = makeAccessory_();
  auto* fresh = new InspectorSection(options_, layout_->parentWidget());
  fresh->setVisible(!hidden);
  layout_->replaceWidget(section_, fresh);
  section_->deleteLater();
  section_->hide();
  section_ = fresh;
  shownSummary_ = options_.summary;
}

}  // namespace quorvale::app
