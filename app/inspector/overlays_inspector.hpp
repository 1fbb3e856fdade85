#pragma once

// The Overlays tab: the burn-in line and the watermark, each switched on and off from its
// section header and typed into with one step per pause. A field being typed in keeps its
// text and cursor while the project echoes the edit. Edits of an overlay that has gone
// meanwhile change nothing.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/overlay_style_rows.hpp"
#include "app/inspector/tab_inspector.hpp"
#include "app/inspector/token_menu.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/kit_buttons.hpp"
#include "core/model/overlay_settings.hpp"

class QLabel;
class QVBoxLayout;

namespace quorvale::app {

class ElidedLabel;
class InspectorButton;
class InspectorNote;
class InspectorTextField;
class MiniSwitch;
class OverlayStyleRows;
class PositionGrid;
class SectionHost;
class SegmentedPicker;
class SliderField;
class SymbolView;
class TokenMenu;
class Workspace;

class OverlaysInspector : public TabInspector {
  Q_OBJECT

 public:
  explicit OverlaysInspector(Workspace& workspace, QWidget* parent = nullptr);

  // The template with the token appended, a space between unless the template is empty or
  // already ends in one.
  static std::string withToken(std::string_view templateText, std::string_view token);

  SectionHost* burnIn() const { return burnIn_; }
  SectionHost* watermark() const { return watermark_; }
  TokenMenu* tokenMenu() const { return tokens_; }
  ElidedLabel* preview() const { return preview_; }
  OverlayStyleRows* burnInStyle() const { return burnInStyle_; }
  InspectorButton* chooseButton() const { return imageButton_; }
  InspectorButton* locateButton() const { return locateButton_; }
  ElidedLabel* imageName() const { return imageName_; }
  InspectorNote* missingNote() const { return missingNote_; }
  InspectorNote* sizeNote() const { return sizeNote_; }
  // The watermark size slider shown for the current kind.
  SliderField* watermarkSize() const;
  void refreshNow() override;

  // The burn-in's own edits, as its token menu and style rows make them.
  void insertToken(const QString& token);
  void applyStyle(const QString& name, const std::function<void(BurnIn&)>& change);

 private:
  QWidget* makeBurnInRows();
  QWidget* makeWatermarkRows();
  void refreshBurnIn(const std::optional<BurnIn>& burnIn);
  void refreshWatermark(const std::optional<Watermark>& watermark);
  void refreshPreview();
  void editWatermark(const QString& name, const std::function<void(Watermark&)>& change);

  Workspace& workspace_;
  QVBoxLayout* layout_;
  SectionHost* burnIn_;
  SectionHost* watermark_;

  QPointer<InspectorNote> burnInOff_;
  QPointer<QWidget> burnInOn_;
  QPointer<InspectorTextField> burnInText_;
  QPointer<TokenMenu> tokens_;
  QPointer<ElidedLabel> preview_;
  QPointer<OverlayStyleRows> burnInStyle_;

  QPointer<InspectorNote> watermarkOff_;
  QPointer<QWidget> watermarkOn_;
  QPointer<SegmentedPicker> kind_;
  QPointer<QWidget> imageRow_;
  QPointer<SymbolView> imageSymbol_;
  QPointer<ElidedLabel> imageName_;
  QPointer<InspectorButton> imageButton_;
  QPointer<InspectorButton> locateButton_;
  QPointer<InspectorNote> missingNote_;
  QPointer<QWidget> textRow_;
  QPointer<InspectorTextField> watermarkText_;
  QPointer<SliderField> opacity_;
  QPointer<PositionGrid> watermarkPosition_;
  QPointer<SliderField> imageSize_;
  QPointer<SliderField> textSize_;
  QPointer<InspectorNote> sizeNote_;
};

}  // namespace quorvale::app
