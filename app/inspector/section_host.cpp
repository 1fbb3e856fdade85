/*
 * Places one inspector section in a layout and passes header changes on to it. The stored options
 * are the record that the getters read and the section is what is shown, so setState and setTitle
 * write to both.
 */
#include "app/inspector/section_host.hpp"

#include <QVBoxLayout>

#include "app/kit/kit_buttons.hpp"

namespace quorvale::app {

SectionHost::SectionHost(InspectorSectionOptions options, QVBoxLayout* layout, QObject* parent,
                         std::function<QWidget*()> makeAccessory)
    : QObject(parent), options_(std::move(options)) {
  // Made first, because the section takes the accessory from options_ when it is constructed.
  if (makeAccessory) options_.headerAccessory = makeAccessory();
  section_ = new InspectorSection(options_, layout->parentWidget());
  layout->addWidget(section_);
}

void SectionHost::setState(const QString& summary, bool canReset, bool canApplyToAll) {
  options_.summary = summary;
  options_.canReset = canReset;
  options_.canApplyToAll = canApplyToAll;
  section_->setSummary(summary);
  // A section may lack either button, so each is tested before use.
  if (IconButton* reset = section_->resetButton()) reset->setEnabled(canReset);
  if (SectionTextButton* apply = section_->applyToAllButton()) apply->setEnabled(canApplyToAll);
}

void SectionHost::setVisible(bool visible) {
  section_->setVisible(visible);
}

void SectionHost::setTitle(const QString& title) {
  options_.title = title;
  section_->setTitle(title);
}

}  // namespace quorvale::app
