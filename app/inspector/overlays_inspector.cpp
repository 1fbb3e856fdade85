/*
 * Shows and edits the project's burn-in and watermark, each in a section with a switch in its
 * header. Edits go from a control's callback to the workspace as a named change; the project stays
 * the only source of values, and its change signal schedules a refresh that writes them back into
 * the controls. Section rows are built by callbacks, so the refresh methods check each row pointer
 * and cope with rows that don't exist yet. The burn-in preview also follows the playhead on its
 * own, outside that refresh.
 */
#include "app/inspector/overlays_inspector.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/overlay_style_rows.hpp"
#include "app/inspector/section_host.hpp"
#include "app/inspector/token_menu.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/inspector_text_field.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/render/burn_in_text.hpp"

namespace quorvale::app {

namespace {

// Passed with a key to the coalesced edits, which are the ones that arrive in quick runs: typing
// and colour changes.
constexpr std::chrono::milliseconds typingPause{800};

// The project's text, also while the field has the focus (an undo takes typing away): the
// field itself leaves the echo of the user's own typing, and their cursor, alone.
void showText(InspectorTextField* field, const QString& text) {
  // The field is null until its section's rows have been built.
  if (field) field->setText(text);
}

// Edits a copy of the label's own palette, so only the text colour changes and the other roles
// stay as they were.
void tint(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// Margins are zero so that nested columns line up with the rows around them. Passing the widget to
// the layout installs it there, and the widget then owns it.
QVBoxLayout* columnOf(QWidget* widget, int spacing) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// Keeps only the last part of the path: "/pics/logo.png" gives "logo.png".
QString fileNameOf(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}

// The bounds limit the slider alone; typing may go from 1 % to 100 %. Values are fractions, so a
// lower bound of 0.04 shows as 4.0 %.
SliderField* sizeSlider(double lo, double hi) {
  SliderFieldOptions options;
  options.lo = lo;
  options.hi = hi;
  options.displayScale = 100;
  options.unit = QStringLiteral("%");
  options.decimals = 1;
  options.typedRange = std::pair{0.01, 1.0};
  return new SliderField(QStringLiteral("Size"), options);
}

}  // namespace

// Appends the token with one space between: "Shot" and "{date}" give "Shot {date}". An empty
// template, or one already ending in a space, gets no extra space.
std::string OverlaysInspector::withToken(std::string_view templateText, std::string_view token) {
  std::string result(templateText);
  if (!result.empty() && result.back() != ' ') result += ' ';
  result += token;
  return result;
}

// Each section receives one callback that builds its rows and one that builds its header switch.
// Both capture this and read the project when they run, not when they are handed over.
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
    // Named apart from the section's header beside it, which a reader would hear twice.
    toggle->setAccessibleName(QStringLiteral("Show burn-in"));
    // The state is set before action is assigned, so this first call can't send an edit to the
    // workspace.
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
    toggle->setAccessibleName(QStringLiteral("Show watermark"));
    toggle->setOn(workspace_.project().overlay.watermark.has_value());
    toggle->action = [this](bool on) { workspace_.setWatermarkEnabled(on); };
    return toggle;
  });
  layout_->addStretch(1);

  // The missing path has its own signal because an image can vanish or return without any change
  // to the project, and the watermark rows look different in each case.
  for (auto signal : {&Workspace::projectChanged, &Workspace::missingWatermarkPathChanged})
    connect(&workspace_, signal, this, &OverlaysInspector::scheduleRefresh);
  // The preview follows the playhead live, without a refresh of everything else.
  connect(&workspace_.editor(), &EditorState::playheadFrameChanged, this, [this] {
    // Nothing is expanded while the tab is hidden; refreshBurnIn also updates the preview.
    if (isVisible()) refreshPreview();
  });
  // Must come after both hosts exist, since the refresh uses burnIn_ and watermark_ without a
  // check.
  refreshNow();
}

// --- Burn-in -------------------------------------------------------------------------------------

void OverlaysInspector::insertToken(const QString& token) {
  const std::string text = token.toStdString();
  workspace_.updateOverlay(QStringLiteral("Insert ") + token, [text](OverlaySettings& overlay) {
    if (overlay.burnIn)
      overlay.burnIn->templateText = withToken(overlay.burnIn->templateText, text);
  });
}

// Runs the change on a copy, brings the size into range and stores the copy whole. The size is
// checked on every call, so even a move of position turns a stored size of 0.5 into 0.3. Since
// change is captured by reference, the callback has to run before this method returns.
void OverlaysInspector::applyStyle(const QString& name,
                                   const std::function<void(BurnIn&)>& change) {
  workspace_.updateOverlay(name, [&change](OverlaySettings& overlay) {
    if (!overlay.burnIn) return;
    BurnIn edited = *overlay.burnIn;
    change(edited);
    const double size = edited.size;
    // NaN needs its own case: its comparisons are all false, so std::clamp would hand it back
    // unchanged. Otherwise 0.002 becomes 0.01 and 0.5 becomes 0.3.
    edited.size = std::isnan(size) ? 0.01 : std::clamp(size, 0.01, 0.3);
    overlay.burnIn = edited;
  });
}

// Builds both faces of the section, the note for off and the controls for on; refreshBurnIn picks
// the visible one. The controls start without values and get them from the refresh scheduled at
// the end.
QWidget* OverlaysInspector::makeBurnInRows() {
  auto* rows = new QWidget;
  QVBoxLayout* column = columnOf(rows, 6);

  auto* off = new InspectorNote(
      QStringLiteral("Burn the file name, date, frame number or timecode into every frame — "
                     "handy for reviewing a timelapse."),
      {}, Theme::textTertiary);
  burnInOff_ = off;
  column->addWidget(off);

  auto* on = new QWidget;
  QVBoxLayout* onColumn = columnOf(on, 6);
  burnInOn_ = on;
  column->addWidget(on);

  auto* field = new InspectorTextField(QStringLiteral("Burn-in text"), TextFieldLines::wrapped);
  field->setPrompt(QStringLiteral("{filename}"));
  // Sends the whole text on each change, under a key of its own so that it stays apart from colour
  // edits. The text is copied into the callback because the parameter is only a reference.
  field->onChange = [this](const QString& text) {
    const std::string typed = text.toStdString();
    workspace_.applyCoalescedOverlay(QStringLiteral("burnIn.template"),
                                     QStringLiteral("Edit Burn-in"), typingPause,
                                     [typed](OverlaySettings& overlay) {
                                       if (overlay.burnIn) overlay.burnIn->templateText = typed;
                                     });
  };
  burnInText_ = field;
  auto* tokens = new TokenMenu;
  tokens->onInsert = [this](const QString& token) { insertToken(token); };
  tokens_ = tokens;
  auto* text = new QWidget;
  text->setSizePolicy(field->sizePolicy());  // the field takes the row's width
  QVBoxLayout* textColumn = columnOf(text, 6);
  textColumn->addWidget(field);
  textColumn->addWidget(tokens, 0, Qt::AlignLeft);
  onColumn->addWidget(new PropertyRow(QStringLiteral("Text"), text, Qt::AlignTop));

  auto* preview = new ElidedLabel(Qt::ElideRight);
  preview->setObjectName(QStringLiteral("inspector.overlays.preview"));
  tint(preview, Theme::textSecondary);
  // One lambda sets the font now and again when the text scale changes, so both follow the same
  // rule.
  const auto applyFont = [preview] {
    preview->setFont(KitFonts::font(preview, currentSizes().font(11), FontWeight::regular, false,
                                    FontFace::digits));
  };
  applyFont();
  followTextScale(preview, applyFont);
  preview_ = preview;
  onColumn->addWidget(new PropertyRow(QStringLiteral("Shows"), preview));

  // The slider covers 1.5 % to 10 %, while typed sizes and applyStyle reach up to 30 %.
  auto* style = new OverlayStyleRows({QStringLiteral("Position"), QStringLiteral("Text colour")},
                                     {0.015, 0.1});
  style->position()->onSelect = [this](OverlayPosition position) {
    applyStyle(QStringLiteral("Move Overlay"), [position](BurnIn& b) { b.position = position; });
  };
  const QString changeSize = QStringLiteral("Change Overlay Size");
  wireSliderSteps(style->size(), workspace_, changeSize, [this, changeSize](double value) {
    applyStyle(changeSize, [value](BurnIn& b) { b.size = std::isnan(value) ? 0.01 : value; });
  });
  // Colour goes through the coalesced path rather than applyStyle, so this edit leaves the size
  // unchecked and untouched.
  style->colour()->onChange = [this](RGBA colour) {
    workspace_.applyCoalescedOverlay(QStringLiteral("burnIn.color"),
                                     QStringLiteral("Change Overlay Colour"), typingPause,
                                     [colour](OverlaySettings& overlay) {
                                       if (overlay.burnIn) overlay.burnIn->color = colour;
                                     });
  };
  connect(style->backing(), &QAbstractButton::clicked, this, [this] {
    const auto& now = workspace_.project().overlay.burnIn;
    if (!now) return;
    // Copied before the edit, because now refers into the project that applyStyle is about to
    // change. The step's name and the new value both come from this one reading, so they can't
    // disagree.
    const bool backed = now->backing;
    applyStyle(backed ? QStringLiteral("Remove Backing") : QStringLiteral("Add Backing"),
               [backed](BurnIn& b) { b.backing = !backed; });
  });
  burnInStyle_ = style;
  onColumn->addWidget(style);

  // The new controls are blank until a refresh fills them from the project.
  scheduleRefresh();
  return rows;
}

// The header's text and switch are updated first, as they exist even when the rows don't. With the
// burn-in off, the method returns after switching visibility and leaves the hidden controls' old
// values in place.
void OverlaysInspector::refreshBurnIn(const std::optional<BurnIn>& burnIn) {
  // A section whose overlay is off shows only its note.
  burnIn_->setState(burnIn ? qtext(burnIn->templateText) : QStringLiteral("Off"), false);
  // The cast gives null when there is no accessory or it is another kind of widget.
  if (auto* toggle = qobject_cast<MiniSwitch*>(burnIn_->accessory()))
    toggle->setOn(burnIn.has_value());
  if (auto* note = burnInOff_.data()) note->setVisible(!burnIn);
  if (auto* on = burnInOn_.data()) on->setVisible(burnIn.has_value());
  if (!burnIn) return;
  showText(burnInText_.data(), qtext(burnIn->templateText));
  if (auto* style = burnInStyle_.data())
    style->setValues(Mixed<OverlayPosition>::uniform(burnIn->position),
                     Mixed<double>::uniform(burnIn->size), Mixed<RGBA>::uniform(burnIn->color),
                     burnIn->backing);
  refreshPreview();
}

// Expands the template for the frame under the playhead. Called by the refresh and by each
// playhead move while the tab is visible, so it reads everything afresh and does nothing without a
// preview label or a burn-in.
void OverlaysInspector::refreshPreview() {
  ElidedLabel* preview = preview_.data();
  const auto& burnIn = workspace_.project().overlay.burnIn;
  if (!preview || !burnIn) return;
  const std::int64_t frame = workspace_.editor().playheadFrame();
  // The playhead may stand where there is no clip. The index is then empty, no asset is looked up,
  // and expand gets a null asset along with the frame number.
  const std::optional<std::int64_t> clip = workspace_.index().clipIndex(frame);
  const std::optional<MediaAsset> asset = clip ? workspace_.asset(*clip) : std::nullopt;
  const std::string text = BurnInText::expand(burnIn->templateText, asset ? &*asset : nullptr,
                                              frame, clip, workspace_.sequence().frameRate);
  // A dash stands in for an empty result, so the row doesn't look broken or unfilled.
  const QString shown = text.empty() ? QStringLiteral("—") : qtext(text);
  preview->setFullText(shown);
  preview->setToolTip(QStringLiteral("At the playhead"));
}

// --- Watermark -----------------------------------------------------------------------------------

SliderField* OverlaysInspector::watermarkSize() const {
  const auto& watermark = workspace_.project().overlay.watermark;
  return watermark && watermark->imagePath ? imageSize_.data() : textSize_.data();
}

// Changes the watermark in place and, unlike applyStyle, checks no ranges, so callers must bring
// values into range first. It does nothing when the watermark is off.
void OverlaysInspector::editWatermark(const QString& name,
                                      const std::function<void(Watermark&)>& change) {
  workspace_.updateOverlay(name, [&change](OverlaySettings& overlay) {
    if (overlay.watermark) change(*overlay.watermark);
  });
}

// Builds the rows of both kinds at once. refreshWatermark then shows those of the kind in use, so
// switching between text and image needs no rebuilding.
QWidget* OverlaysInspector::makeWatermarkRows() {
  auto* rows = new QWidget;
  QVBoxLayout* column = columnOf(rows, 6);

  auto* off =
      new InspectorNote(QStringLiteral("Put your name, a logo or a copyright line on every frame."),
                        {}, Theme::textTertiary);
  watermarkOff_ = off;
  column->addWidget(off);

  auto* on = new QWidget;
  QVBoxLayout* onColumn = columnOf(on, 6);
  watermarkOn_ = on;
  column->addWidget(on);

  auto* kind = new SegmentedPicker(QStringLiteral("Watermark type"),
                                   {QStringLiteral("Text"), QStringLiteral("Image")});
  kind->setObjectName(QStringLiteral("inspector.field.Watermark type"));
  // Choice 0 is Text and 1 is Image, the same numbers refreshWatermark sets. Text drops the image
  // path but keeps the stored wording; Image with a path already set changes nothing.
  kind->onSelect = [this](int choice) {
    const auto& now = workspace_.project().overlay.watermark;
    if (!now) return;
    if (choice == 0) {
      editWatermark(QStringLiteral("Use Text Watermark"),
                    [](Watermark& w) { w.imagePath.reset(); });
    } else if (!now->imagePath) {
      // The kind only becomes an image once one is chosen.
      workspace_.presentWatermarkImagePanel();
    }
    // If no image gets chosen, the project hasn't changed and sends no signal. This refresh is
    // what puts the picker back on Text.
    scheduleRefresh();
  };
  kind_ = kind;
  onColumn->addWidget(new PropertyRow(QStringLiteral("Type"), kind));

  auto* image = new QWidget;
  // The name takes the row's width, so the row fills it rather than keeping its hint.
  image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* imageLayout = new QHBoxLayout(image);
  imageLayout->setContentsMargins(0, 0, 0, 0);
  imageLayout->setSpacing(6);
  auto* symbol = new SymbolView("photo", 10, Theme::textTertiary);
  symbol->setObjectName(QStringLiteral("inspector.overlays.watermarkSymbol"));
  imageSymbol_ = symbol;
  auto* name = new ElidedLabel(Qt::ElideMiddle);
  name->setObjectName(QStringLiteral("inspector.overlays.watermarkImage"));
  const auto applyFont = [name] { name->setFont(KitFonts::font(name, currentSizes().font(11))); };
  applyFont();
  followTextScale(name, applyFont);
  imageName_ = name;
  auto* choose = new InspectorButton(QStringLiteral("Choose…"));
  connect(choose, &QAbstractButton::clicked, this,
          [this] { workspace_.presentWatermarkImagePanel(); });
  auto* locate = new InspectorButton(QStringLiteral("Locate…"));
  locate->setToolTip(QStringLiteral("Find the moved image"));
  connect(locate, &QAbstractButton::clicked, this,
          [this] { workspace_.presentWatermarkLocatePanel(); });
  // Only one of the two buttons shows at a time. Their equal width keeps the image name from
  // shifting when they swap.
  for (InspectorButton* button : {choose, locate}) {
    const auto applyWidth = [button] { button->setFixedWidth(currentSizes().length(70)); };
    applyWidth();
    followTextScale(button, applyWidth);
  }
  imageButton_ = choose;
  locateButton_ = locate;
  imageLayout->addWidget(symbol);
  imageLayout->addWidget(name, 1);
  imageLayout->addSpacing(2);
  imageLayout->addWidget(choose);
  imageLayout->addWidget(locate);
  auto* imageRow = new QWidget;
  QVBoxLayout* imageColumn = columnOf(imageRow, 6);
  imageColumn->addWidget(new PropertyRow(QStringLiteral("Image"), image));
  auto* missing = new InspectorNote(
      QStringLiteral("This image has moved or been deleted, so the watermark isn't drawn. Locate "
                     "it, or switch to Text."),
      "exclamationmark.triangle.fill", Theme::danger);
  missingNote_ = missing;
  // Placed inside the image row, so the warning disappears with it when the kind is Text.
  imageColumn->addWidget(missing);
  imageRow_ = imageRow;
  onColumn->addWidget(imageRow);

  auto* field = new InspectorTextField(QStringLiteral("Watermark text"));
  field->setPrompt(QStringLiteral("© Your Name"));
  // Works like the burn-in text, under a separate key. Typing edits an existing watermark and
  // never switches one on.
  field->onChange = [this](const QString& text) {
    const std::string typed = text.toStdString();
    workspace_.applyCoalescedOverlay(QStringLiteral("watermark.text"),
                                     QStringLiteral("Edit Watermark"), typingPause,
                                     [typed](OverlaySettings& overlay) {
                                       if (overlay.watermark) overlay.watermark->text = typed;
                                     });
  };
  watermarkText_ = field;
  auto* textRow = new PropertyRow(QStringLiteral("Text"), field);
  textRow_ = textRow;
  onColumn->addWidget(textRow);

  SliderFieldOptions opacity;
  opacity.displayScale = 100;
  opacity.unit = QStringLiteral("%");
  auto* opacitySlider = new SliderField(QStringLiteral("Opacity"), opacity);
  const QString changeOpacity = QStringLiteral("Change Watermark Opacity");
  wireSliderSteps(opacitySlider, workspace_, changeOpacity, [this, changeOpacity](double value) {
    // Opacity is a fraction shown as a percentage, so 0.5 reads as 50 %. NaN becomes 0, and other
    // values are held between 0 and 1.
    const double stored = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    editWatermark(changeOpacity, [stored](Watermark& w) { w.opacity = stored; });
  });
  opacity_ = opacitySlider;
  onColumn->addWidget(opacitySlider);

  auto* position = new PositionGrid(QStringLiteral("Watermark position"));
  position->setObjectName(QStringLiteral("inspector.field.Watermark position"));
  position->onSelect = [this](OverlayPosition p) {
    editWatermark(QStringLiteral("Move Watermark"), [p](Watermark& w) { w.position = p; });
  };
  watermarkPosition_ = position;
  onColumn->addWidget(new PropertyRow(QStringLiteral("Position"), position, Qt::AlignTop));

  // The slider's range follows the kind: a share of the width for an image, of the height for
  // text.
  const QString changeSize = QStringLiteral("Change Watermark Size");
  // The order matters: the first slider goes to imageSize_ while that is still null, the second to
  // textSize_. Swapping the two would give each kind the other's range.
  for (SliderField* slider : {sizeSlider(0.04, 0.5), sizeSlider(0.015, 0.12)}) {
    wireSliderSteps(slider, workspace_, changeSize, [this, changeSize](double value) {
      // The limits match the typed range in sizeSlider, so a typed 60 % is kept although both
      // sliders end lower.
      const double stored = std::isnan(value) ? 0.01 : std::clamp(value, 0.01, 1.0);
      // Both sliders write the same field. Switching kind keeps the number but changes its
      // meaning: 0.1 is a tenth of the width for an image and a tenth of the height for text.
      editWatermark(changeSize, [stored](Watermark& w) { w.size = stored; });
    });
    onColumn->addWidget(slider);
    (imageSize_ ? textSize_ : imageSize_) = slider;
  }
  auto* note = new InspectorNote(QString(), {}, Theme::textTertiary);
  sizeNote_ = note;
  onColumn->addWidget(note);

  scheduleRefresh();
  return rows;
}

// Follows the same order as refreshBurnIn: header, visibility, early return when off, then values.
// The header shows the image's file name, or the text if there is no image.
void OverlaysInspector::refreshWatermark(const std::optional<Watermark>& watermark) {
  watermark_->setState(watermark ? (watermark->imagePath ? fileNameOf(*watermark->imagePath)
                                                         : qtext(watermark->text))
                                 : QStringLiteral("Off"),
                       false);
  if (auto* toggle = qobject_cast<MiniSwitch*>(watermark_->accessory()))
    toggle->setOn(watermark.has_value());
  if (auto* note = watermarkOff_.data()) note->setVisible(!watermark);
  if (auto* on = watermarkOn_.data()) on->setVisible(watermark.has_value());
  if (!watermark) return;
  const bool isImage = watermark->imagePath.has_value();
  // A missing path counts only while an image is in use, so a text watermark never shows the
  // warning.
  const bool missing = isImage && workspace_.missingWatermarkPath().has_value();
  if (auto* picker = kind_.data()) picker->setSelection(Mixed<int>::uniform(isImage ? 1 : 0));
  if (auto* row = imageRow_.data()) row->setVisible(isImage);
  if (auto* row = textRow_.data()) row->setVisible(!isImage);
  if (isImage) {
    if (auto* symbol = imageSymbol_.data()) {
      symbol->setSymbol(missing ? "exclamationmark.triangle.fill" : "photo");
      symbol->setColour(missing ? Theme::danger : Theme::textTertiary);
    }
    if (auto* name = imageName_.data()) {
      name->setFullText(fileNameOf(*watermark->imagePath));
      tint(name, missing ? Theme::danger : Theme::textPrimary);
    }
    if (auto* button = imageButton_.data()) button->setVisible(!missing);
    if (auto* button = locateButton_.data()) button->setVisible(missing);
    if (auto* note = missingNote_.data()) note->setVisible(missing);
  } else {
    // The text field is filled only for the text kind; while an image is in use it keeps what it
    // last showed.
    showText(watermarkText_.data(), qtext(watermark->text));
  }
  if (auto* slider = opacity_.data()) slider->setValue(Mixed<double>::uniform(watermark->opacity));
  if (auto* grid = watermarkPosition_.data())
    grid->setSelection(Mixed<OverlayPosition>::uniform(watermark->position));
  // Both sliders receive the shared size, the hidden one too, so neither holds an outdated value
  // when the kind changes.
  if (auto* slider = imageSize_.data()) {
    slider->setVisible(isImage);
    slider->setValue(Mixed<double>::uniform(watermark->size));
  }
  if (auto* slider = textSize_.data()) {
    slider->setVisible(!isImage);
    slider->setValue(Mixed<double>::uniform(watermark->size));
  }
  if (auto* note = sizeNote_.data())
    note->setText(isImage ? QStringLiteral("Size is a share of the frame width. PNGs with "
                                           "transparency work best.")
                          : QStringLiteral("Size is a share of the frame height."));
}

// The flag is cleared before the rows are updated, so if it is set again during the update, that
// request isn't lost.
void OverlaysInspector::refreshNow() {
  dirty_ = false;
  const OverlaySettings& overlay = workspace_.project().overlay;
  refreshBurnIn(overlay.burnIn);
  refreshWatermark(overlay.watermark);
}

}  // namespace quorvale::app
