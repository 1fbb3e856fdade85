/*
 * Builds the four-page welcome dialog and keeps it in step with the WelcomeModel that the flow
 * hands out. Clicks and keys call the flow, the model or the preferences, and their signals come
 * back here to change what is shown. A new page, a new model or a new text size goes through
 * rebuild, which replaces the whole content except the step indicator; a changed choice within a
 * page only refreshes selections, lines and the footer in place. Finishing is a request to the
 * flow: with a model present, the dialog closes in presentationChanged, once the editor's flag is
 * off. The static functions turn a setup into the lines the pages show.
 */
#include "app/onboarding/welcome_sheet.hpp"

#include <fmt/format.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/kit/accessibility.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/sheet_frame.hpp"
#include "app/kit/sheet_window.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/onboarding/key_caps.hpp"
#include "app/onboarding/welcome_art.hpp"
#include "app/onboarding/welcome_controls.hpp"
#include "app/platform/qt_text.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {

namespace {

// A plain text button.
class TextButton : public WelcomeButton {
 public:
  TextButton(const QString& title, QWidget* parent) : WelcomeButton(parent), title_(title) {
    setAccessibleName(title);
  }
  // Room around the title for the focus ring.
  QSize sizeHint() const override {
    // Measures with the widget's current font, so the hint follows the font that rebuild sets
    // after construction. Fractions round up so that the title is not clipped: a title 61.2 wide
    // and 14.5 high gives 62 + 16 = 78 by 15 + 8 = 23, which leaves 8 at each side and 4 above and
    // below.
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(title_))) + 16,
            int(std::ceil(metrics.height())) + 8};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(isHovering() ? Theme::textPrimary : Theme::textSecondary);
    painter.drawText(rect(), Qt::AlignCenter, title_);
    // The full qualification is needed: WelcomeButton has a member of the same name, which would
    // hide the free function that takes the widget as its second argument.
    quorvale::app::paintFocusRing(painter, this, rect(), 5);
  }

 private:
  QString title_;
};

// The rounded background the shape preview sits on.
class PreviewWell : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Fills only the rounded path, so the parent's colour shows through at the four corners.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::background);
    painter.drawPath(roundedPath(rect(), 10));
  }
};

// The start page's summary chip.
class SummaryChip : public QWidget {
 public:
  // Read as its line of text, `spoken`.
  SummaryChip(const QString& text, const QString& spoken, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);
    auto* mark = new SymbolView("checkmark", 9, Theme::accent, this);
    mark->setObjectName(QStringLiteral("welcome.summaryMark"));
    row->addWidget(mark);
    // The text is fixed at construction; a chip for another setup has to be a new chip, which
    // rebuild provides along with its page.
    QLabel* line = styledLabel(
        text, {.points = 11, .colour = Theme::textSecondary, .weight = FontWeight::medium}, this);
    row->addWidget(line);
    // One line of text to assistive technology, its parts silent.
    setAccessibleName(spoken);
    setKitAccessibleRole(this, KitRole::text);
    setKitAccessibleRole(mark, KitRole::hidden);
    setKitAccessibleRole(line, KitRole::hidden);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedRect(painter, rect(), 6, Theme::background, Theme::separator);
  }
};

// Read from the sequence settings the setup would produce, not worked out from the template here,
// so the preview and its caption can't disagree with the project about the framing.
FitMode shownFit(const ProjectSetup& setup) {
  return setup.sequenceSettings().defaultFit;
}
// Matters only while the fit isn't fill: fitLine tests the fit first, since a filled frame leaves
// no background to see.
bool shownBlur(const ProjectSetup& setup) {
  return setup.sequenceSettings().background.isBlur();
}

}  // namespace

// The switch has no default, so a compiler can warn when a page is added without a title. The
// empty string after it is for a value outside the enumerators. The title also names the content
// group and describes the sheet to assistive technology, so it has to make sense when read alone.
QString WelcomeSheet::title(WelcomePage page) {
  switch (page) {
    case WelcomePage::intent:
      return QStringLiteral("What are you making?");
    case WelcomePage::shape:
      return QStringLiteral("Pick a shape");
    case WelcomePage::workspace:
      return QStringLiteral("Your workspace");
    case WelcomePage::start:
      return QStringLiteral("How do you want to start?");
  }
  return {};
}

QString WelcomeSheet::subtitle(WelcomePage page) {
  switch (page) {
    case WelcomePage::intent:
      return QStringLiteral(
          "This sets how long each photo stays on screen, the frame rate and the framing. You can "
          "change any of it later in the Sequence tab.");
    case WelcomePage::shape:
      return QStringLiteral(
          "Choose the frame for where it will be watched. The preview shows how a typical photo "
          "lands in it.");
    case WelcomePage::workspace:
      return QStringLiteral(
          "Four panels, one job each. The numbers match the real window you'll see next.");
    case WelcomePage::start:
      return QStringLiteral(
          "Your choices are saved for new projects too. Help \u25B8 Welcome to Quorvale brings "
          "this back any time.");
  }
  return {};
}

// Gives width, height and ratio, as in "1920 × 1080 · 16:9" for a frame of that size. The 4K shape
// has its ratio written out here instead of taking it from ratioText, which setupSummary uses for
// each shape.
QString WelcomeSheet::sizeLine(CanvasShape shape) {
  const PixelSize pixels = quorvale::size(shape);
  const QString ratio =
      shape == CanvasShape::uhd4K ? QStringLiteral("16:9") : qtext(ratioText(shape));
  return QStringLiteral("%1 \u00D7 %2 \u00B7 %3").arg(pixels.width).arg(pixels.height).arg(ratio);
}

// Describes the same 3:2 example photo in three cases, tested in order: fill, then blur, then
// plain bars. In a 1920 × 1080 frame a whole 3:2 photo is 1080 × 1.5 = 1620 wide, which leaves 150
// at each side for the blur or the bars; filling the width instead makes it 1280 high, so 200 of
// its height is cropped.
QString WelcomeSheet::fitLine(const ProjectSetup& setup) {
  if (shownFit(setup) == FitMode::fill)
    return QStringLiteral("A 3:2 photo fills the frame; the edges are cropped.");
  if (shownBlur(setup))
    return QStringLiteral("A 3:2 photo fits whole, over a blurred copy of itself.");
  return QStringLiteral("A 3:2 photo fits whole, with black bars where it doesn't reach.");
}

// Names the default rate of the template, not the rate now picked, so the note stays the same
// while the user tries other rates. It changes with the template only.
QString WelcomeSheet::rateNote(std::optional<ProjectTemplate> chosen) {
  // With nothing chosen the note speaks of a timelapse, the same fallback the shape page uses for
  // its preview. The last sentence below is also the one for any template other than slideshow and
  // stop motion.
  const ProjectTemplate t = chosen.value_or(ProjectTemplate::timelapse);
  const char* sentence = t == ProjectTemplate::slideshow ? " Photos stay 3 s at any rate."
                         : t == ProjectTemplate::stopMotion
                             ? " Each pose is still 2 frames at any rate."
                             : " Each photo is still 1 frame at any rate.";
  return QString::fromStdString(fmt::format(
      "{} fps is the usual choice for a {}.{}", FrameRate::fpsText(defaultFrameRate(t).fps()),
      qtext(quorvale::title(t)).toLower().toStdString(), sentence));
}

// The short form for the eye: template, ratio and rate parted by dots. Change it together with
// setupSummaryLabel, which says the same thing aloud.
QString WelcomeSheet::setupSummary(const ProjectSetup& setup) {
  return QString::fromStdString(fmt::format("{} \u00B7 {} \u00B7 {}",
                                            quorvale::title(setup.projectTemplate),
                                            ratioText(setup.shape), setup.frameRate.description()));
}

// The spoken form of the summary: commas in place of the dots, and the shape's title in place of
// its ratio, which reads poorly aloud.
QString WelcomeSheet::setupSummaryLabel(const ProjectSetup& setup) {
  return QString::fromStdString(
      fmt::format("Set up as {}, {}, {}", quorvale::title(setup.projectTemplate),
                  quorvale::title(setup.shape), setup.frameRate.description()));
}

WelcomeSheet::WelcomeSheet(Workspace& workspace, QWidget* parent)
    : QDialog(parent), workspace_(workspace), flow_(WelcomeFlow::of(workspace)) {
  setObjectName(QStringLiteral("welcomeSheet"));
  setWindowTitle(QStringLiteral("Welcome to Quorvale"));
  setWindowModality(Qt::WindowModal);
  // The sheet keeps its size at each text size, so larger text has to find its room inside the
  // pages.
  setFixedSize(sheetWidth, sheetHeight);
  // The panel colour also behind the empty view shown while the sheet goes.
  filled(this, Theme::panel);
  // rebuild adds the content to this layout, so the layout has to exist before the first call at
  // the end of the constructor.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // These connections belong to the sheet and last as long as it does. The ones to the model are
  // made anew in each rebuild, because the flow can hand out another model or none.
  connect(&flow_, &WelcomeFlow::modelChanged, this, &WelcomeSheet::rebuild);
  connect(&workspace_.editor(), &EditorState::isWelcomePresentedChanged, this,
          &WelcomeSheet::presentationChanged);
  followTextScale(this, [this] { rebuild(); });
  // Builds the first page at once, so the sheet has its content before it is shown.
  rebuild();
}

void WelcomeSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  prepareSheetWindow(this);
}

// Closes the dialog when the editor says the welcome is no longer presented, whichever control or
// key ended it. finished_ makes sure that done() runs once, even if the signal comes again or
// reject has already closed the sheet.
void WelcomeSheet::presentationChanged() {
  if (workspace_.editor().isWelcomePresented() || finished_) return;
  finished_ = true;
  done(QDialog::Accepted);
}

// While there is a model this doesn't close the dialog itself: it asks the flow to finish with no
// start option and leaves the closing to presentationChanged. Without a model there is nothing
// left to finish, so the dialog closes directly, unless it already has.
void WelcomeSheet::reject() {
  // Esc, and the window manager's close: Skip Setup.
  if (model_)
    flow_.finishWelcome(std::nullopt);
  else if (!finished_) {
    finished_ = true;
    done(QDialog::Rejected);
  }
}

void WelcomeSheet::closeEvent(QCloseEvent* event) {
  event->ignore();
}

void WelcomeSheet::keyPressEvent(QKeyEvent* event) {
  // Qt marks the Enter key of the number pad with KeypadModifier, so that modifier is let through
  // beside none at all. Combinations such as Ctrl+Return skip this block and are only accepted
  // below.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Escape) {
      reject();
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // On the last page Continue is hidden, so Return takes the prominent option, Import Images.
      // Elsewhere it does what Continue does. Keep this in step with the option marked prominent
      // in makeStartPage.
      WelcomeModel* model = model_.data();
      if (model != nullptr && model->page() == WelcomePage::start)
        flow_.finishWelcome(WelcomeStartOption::importImages);
      else
        flow_.continueWelcome();
      return;
    }
  }
  event->accept();  // the window's single-key commands never see keys meant for the sheet
}

// Replaces the whole content for the flow's current model and page. The order matters: note the
// focus, rescue the indicator, drop the old content and its connections, build the new page and
// footer, then settle visibility and, last, the focus. It may run from a signal raised by a
// control inside the content it removes.
void WelcomeSheet::rebuild() {
  // The step indicator outlives the pages, so it can animate from one to the next.
  const bool firstPage = indicator_ == nullptr;
  // A control the keyboard was on keeps the focus in the new content when it is there: the
  // picker that chose a new text size, Continue on the next page.
  QString focused;
  // Only the object name is kept, since the widget itself is about to go. A name is recorded only
  // when the old control was showing its focus ring, so a mouse user gets no ring from a rebuild.
  // A control without an object name counts as none.
  if (QWidget* old = focusWidget();
      content_ != nullptr && old != nullptr && content_->isAncestorOf(old) && showsFocusRing(old))
    focused = old->objectName();
  if (indicator_ == nullptr) indicator_ = new StepIndicator(this);
  // The header layout made the indicator a child of the old content. It has to come back to the
  // sheet before that content is deleted, or it would be deleted with it.
  indicator_->setParent(this);
  // Stays hidden until the new header shows it again; if the flow has ended it would otherwise
  // float over the empty view.
  indicator_->hide();
  if (content_) {
    // Out of the tree at once (the sheet is asked for its pages at once after a change);
    // deleted later, since the change may come from a click inside it.
    content_->hide();
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  // Cleared before anything new is built, so that no pointer into the old content survives.
  // refreshFooter returns early while the buttons are null, and they stay null when there is no
  // model.
  content_ = nullptr;
  page_ = nullptr;
  back_ = continue_ = nullptr;
  // Drops the old model's signals to the sheet, since they are connected again below, often to the
  // same model. Without this each page change would double the calls: one rebuild on the first
  // change, two on the next, then four. The pages' own refresh connections have the page as their
  // context and end with it.
  if (model_) disconnect(model_, nullptr, this, nullptr);
  WelcomeModel* model = flow_.model();
  model_ = model;
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  if (model == nullptr) return;  // the flow has ended: an empty view while the sheet goes

  // Each page is a group named by its title, so wherever the focus lands on it a reader hears
  // the page first; the sheet's description follows the page too.
  setKitAccessibleRole(content_, KitRole::group);
  content_->setAccessibleName(title(model->page()));
  content_->setAccessibleDescription(subtitle(model->page()));
  setAccessibleDescription(title(model->page()));

  const Sizes sizes = currentSizes();
  SheetFrame frame(*content_, title(model->page()),
                   {.headerMargins = {36, 24, 36, 0},
                    .bodyMargins = {36, 22, 36, 26},
                    .footerHeight = 62,
                    .footerInset = 36,
                    .footerSpacing = 10,
                    .footerRuleOverBand = true,
                    .titlePoints = 24,
                    .subtitlePoints = 13});
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  // Animates from the previous page's position, except on the first build, where there is nothing
  // to move from.
  indicator_->setPage(model->page(), !firstPage);
  top->addWidget(indicator_);
  // Needed because of the hide() above: a widget hidden explicitly doesn't come back when its
  // parent is shown.
  indicator_->show();
  top->addStretch(1);
  top->addSpacing(12);
  top->addWidget(makeTextSizePicker());
  frame.addAboveTitle(top, 14);
  if (model->page() == WelcomePage::intent) {
    frame.addAboveTitle(
        styledLabel(QStringLiteral("Welcome to Quorvale").toUpper(), capsStyle(Theme::accent)), 6);
  }
  frame.title()->setObjectName(QStringLiteral("welcome.title"));
  setKitAccessibleRole(frame.title(), KitRole::heading);
  QLabel* sub = frame.subtitle();
  sub->setText(subtitle(model->page()));
  sub->setMaximumWidth(800);

  // The page makers use content_ as the parent, so it must already be the new one here.
  page_ = makePage(*model);
  frame.body()->addWidget(page_, 1);

  auto* skip = new TextButton(QStringLiteral("Skip Setup"), nullptr);
  skip->setObjectName(QStringLiteral("welcome.skip"));
  skip->setFont(KitFonts::font(skip, sizes.font(12), FontWeight::medium));
  skip->setToolTip(QStringLiteral("Close this and start with the current settings (Esc)"));
  // No start option means skipping, the same call that Esc makes through reject.
  skip->action = [this] { flow_.finishWelcome(std::nullopt); };
  frame.addFooterItem(skip);
  back_ = new BarButton(QStringLiteral("Back"), false);
  back_->setObjectName(QStringLiteral("welcome.back"));
  connect(back_, &QPushButton::clicked, this, [this] { flow_.previousWelcomePage(); });
  frame.addButton(back_, SheetButtonRole::other);
  continue_ = new BarButton(QStringLiteral("Continue"), true);
  continue_->setObjectName(QStringLiteral("welcome.continue"));
  connect(continue_, &QPushButton::clicked, this, [this] { flow_.continueWelcome(); });
  frame.addButton(continue_, SheetButtonRole::defaultAction);

  connect(model, &WelcomeModel::pageChanged, this, &WelcomeSheet::rebuild);
  // Choosing a template can change canContinue, so the footer follows it without a rebuild, which
  // would replace the card just clicked.
  connect(model, &WelcomeModel::projectTemplateChanged, this, &WelcomeSheet::refreshFooter);
  // Has to come before the focus is placed: it decides whether Back and Continue are hidden or
  // disabled, and `usable` below reads just that.
  refreshFooter();
  content_->show();
  // Tests isHidden and not isVisible, because the first build runs in the constructor, before the
  // sheet is on screen, when isVisible would be false for everything.
  const auto usable = [](QWidget* w) { return w != nullptr && !w->isHidden() && w->isEnabled(); };
  auto* keep = focused.isEmpty() ? nullptr : content_->findChild<QWidget*>(focused);
  if (usable(keep)) {
    // The Tab reason brings the ring back, as the old control was showing one. For example,
    // Continue pressed by key on the shape page is found by its name on the workspace page and
    // keeps the focus there.
    keep->setFocus(Qt::TabFocusReason);
  } else if (QWidget* first =
                 focused.isEmpty() || page_ == nullptr ? nullptr : firstTabStop(*page_)) {
    // The control the keys were on is not on this page (Continue on the last): they go on
    // from the page's first choice, which shows it.
    first->setFocus(Qt::TabFocusReason);
  } else if (firstPage) {
    // On opening, the sheet itself has the focus, so no control looks preselected and Return and
    // Esc come straight to keyPressEvent.
    setFocus();
  } else if (usable(continue_)) {
    // A new page reached otherwise (a click, a reader's action) puts the focus on the page
    // too, on Continue as the keys would have it, so the page is heard; a ring shows only
    // after a key.
    continue_->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* choice = page_ != nullptr ? firstTabStop(*page_) : nullptr) {
    // Reached when Continue can't take the focus: it is hidden on the start page, and disabled
    // while nothing has been chosen.
    choice->setFocus(Qt::OtherFocusReason);
  } else {
    setFocus();
  }
}

// Sets the two buttons from the model; called at the end of each rebuild and whenever the template
// changes. Back is hidden on the first page, and Continue on the last, where the start options end
// the flow instead. The tooltip of a disabled Continue says what is still needed.
void WelcomeSheet::refreshFooter() {
  WelcomeModel* model = model_.data();
  if (model == nullptr || continue_ == nullptr || back_ == nullptr) return;
  back_->setVisible(model->page() != WelcomePage::intent);
  continue_->setVisible(model->page() != WelcomePage::start);
  continue_->setEnabled(model->canContinue());
  continue_->setToolTip(model->canContinue() ? QStringLiteral("Next step (Return)")
                                             : QStringLiteral("Pick what you're making first"));
}

QWidget* WelcomeSheet::makeTextSizePicker() {
  const Sizes sizes = currentSizes();
  auto* holder = new QWidget(content_);
  holder->setToolTip(QStringLiteral(
      "How big the app's text is. You can change it later in View \u25B8 Text Size."));
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* symbol = new SymbolView("textformat.size", 11, Theme::textSecondary, holder);
  symbol->setObjectName(QStringLiteral("welcome.textSizeSymbol"));
  row->addWidget(symbol);
  QLabel* label = styledLabel(
      QStringLiteral("Text size"),
      {.points = 11, .colour = Theme::textSecondary, .weight = FontWeight::medium}, holder);
  // The picker carries the name; the label and its symbol would say it twice.
  setKitAccessibleRole(symbol, KitRole::hidden);
  setKitAccessibleRole(label, KitRole::hidden);
  row->addWidget(label);
  auto* picker = new SegmentedPicker(
      QStringLiteral("Text size"),
      {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")}, {}, holder);
  picker->setObjectName(QStringLiteral("welcome.textSize"));
  // Scaled with the text, so the three labels still fit at the large size.
  picker->setFixedWidth(sizes.length(186));
  // The selected segment is the numeric value of TextSize, and onSelect casts the index back. The
  // labels above must therefore stay in the order of the enum, with Small as 0.
  picker->setSelection(Mixed<int>::uniform(static_cast<int>(workspace_.preferences().textSize())));
  Preferences* preferences = &workspace_.preferences();
  // Captures the preferences and not the picker or the sheet's content, because a new size leads
  // to a rebuild that removes this picker while its own callback is still running.
  picker->onSelect = [preferences](int index) {
    const auto chosen = static_cast<TextSize>(index);
    // Choosing the current size again writes nothing and so causes no rebuild.
    if (chosen != preferences->textSize()) preferences->setTextSize(chosen);
  };
  row->addWidget(picker);
  return holder;
}

// Makes only the page now shown; the others are built when they are reached. The workspace page
// takes no model, as nothing on it depends on the choices. The plain widget at the end is for a
// value outside the enumerators, so the caller always has something to add.
QWidget* WelcomeSheet::makePage(WelcomeModel& model) {
  switch (model.page()) {
    case WelcomePage::intent:
      return makeIntentPage(model);
    case WelcomePage::shape:
      return makeShapePage(model);
    case WelcomePage::workspace:
      return makeWorkspacePage();
    case WelcomePage::start:
      return makeStartPage(model);
  }
  return new QWidget(content_);
}

QWidget* WelcomeSheet::makeIntentPage(WelcomeModel& model) {
  auto* page = new QWidget(content_);
  page->setObjectName(QStringLiteral("welcome.intentPage"));
  // The cards are one group of choices.
  setKitAccessibleRole(page, KitRole::group);
  page->setAccessibleName(QStringLiteral("Kind of project"));
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  std::vector<IntentCard*> cards;
  // The order here must match the numeric values of ProjectTemplate: refresh below treats a card's
  // position as its template, so swapping two entries would mark the wrong card.
  for (ProjectTemplate t :
       {ProjectTemplate::timelapse, ProjectTemplate::stopMotion, ProjectTemplate::slideshow}) {
    auto* card = new IntentCard(t, page);
    card->setObjectName(QString::fromStdString(fmt::format(
        "welcome.intent.{}", EnumCases<ProjectTemplate>::cases[std::size_t(t)].second)));
    // A click only tells the flow. The card is marked later, when the model reports the new
    // template and refresh runs.
    card->action = [this, t] { flow_.chooseTemplate(t); };
    row->addWidget(card, 1);
    cards.push_back(card);
  }
  // The card pointers are children of the page, which is the connection's context, so they last as
  // long as the slot can be called. The model has its own lifetime and is therefore held by a
  // guarded pointer.
  const auto refresh = [cards, guarded = QPointer<WelcomeModel>(&model)] {
    WelcomeModel* current = guarded.data();
    if (current == nullptr) return;
    for (std::size_t i = 0; i < cards.size(); ++i)
      cards[i]->setSelected(current->projectTemplate() == static_cast<ProjectTemplate>(i));
  };
  // The signal tells only of later changes, so the first state has to be set by hand; this is what
  // marks a card again when the user comes back to the page.
  refresh();
  connect(&model, &WelcomeModel::projectTemplateChanged, page, refresh);
  return page;
}

QWidget* WelcomeSheet::makeShapePage(WelcomeModel& model) {
  auto* page = new QWidget(content_);
  page->setObjectName(QStringLiteral("welcome.shapePage"));
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(28);

  auto* left = new QWidget(page);
  left->setFixedWidth(338);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(10);
  auto* well = new PreviewWell(left);
  // The well and the drawing in it have the same fixed size, which doesn't follow the text size;
  // the column beside it is what grows.
  well->setFixedSize(338, 290);
  auto* preview = new ShapePreviewArt(well);
  preview->setGeometry(0, 0, 338, 290);
  leftColumn->addWidget(well);
  auto* lines = new QVBoxLayout;
  lines->setContentsMargins(2, 0, 0, 0);
  lines->setSpacing(2);
  // This label, the fit line and the rate note start empty; refresh fills them before the page is
  // returned.
  auto* sizeText = styledLabel({},
                               {.points = 12,
                                .colour = Theme::textPrimary,
                                .weight = FontWeight::semibold,
                                .face = FontFace::digits},
                               left);
  sizeText->setObjectName(QStringLiteral("welcome.sizeLine"));
  auto* fitText =
      styledLabel({}, {.points = 11, .colour = Theme::textTertiary, .wrap = true}, left);
  fitText->setObjectName(QStringLiteral("welcome.fitLine"));
  lines->addWidget(sizeText);
  lines->addWidget(fitText);
  leftColumn->addLayout(lines);
  leftColumn->addStretch(1);
  row->addWidget(left, 0, Qt::AlignTop);

  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  // The rows are one group of choices.
  auto* shapeList = new QWidget(page);
  shapeList->setObjectName(QStringLiteral("welcome.shapes"));
  setKitAccessibleRole(shapeList, KitRole::group);
  shapeList->setAccessibleName(QStringLiteral("Shape"));
  auto* shapes = new QVBoxLayout(shapeList);
  shapes->setContentsMargins(0, 0, 0, 0);
  shapes->setSpacing(4);
  std::vector<ShapeRow*> rows;
  // The rows follow the order of the case table, and refresh compares a row's position with the
  // numeric value of CanvasShape. The table therefore has to list the shapes in the order of the
  // enum.
  for (const auto& [shape, name] : EnumCases<CanvasShape>::cases) {
    auto* shapeRow = new ShapeRow(shape, shapeList);
    shapeRow->setObjectName(QString::fromStdString(fmt::format("welcome.shape.{}", name)));
    shapeRow->setFixedHeight(currentSizes().length(42));
    // Copies the shape into the lambda under its own name: the loop's binding is gone by the time
    // of a click, and not every compiler accepts a structured binding captured directly.
    shapeRow->action = [this, shape = shape] { flow_.chooseShape(shape); };
    shapes->addWidget(shapeRow);
    rows.push_back(shapeRow);
  }
  right->addWidget(shapeList);
  right->addSpacing(16);
  auto* rateRow = new QHBoxLayout;
  rateRow->setSpacing(12);
  rateRow->addWidget(styledLabel(
      QStringLiteral("Frame rate"),
      {.points = 12, .colour = Theme::textSecondary, .weight = FontWeight::medium}, page));
  std::vector<QString> titles;
  // One copy of the list gives the titles, the meaning of a picked index and the selection in
  // refresh, so the three can't drift apart. Both lambdas keep their own copy, as this local ends
  // with the function.
  const auto choices = ProjectSetup::frameRateChoices();
  for (const FrameRate& rate : choices)
    titles.push_back(QString::fromStdString(FrameRate::fpsText(rate.fps())));
  auto* picker = new SegmentedPicker(QStringLiteral("Frame rate"), titles, {}, page);
  picker->setObjectName(QStringLiteral("welcome.frameRate"));
  picker->setFixedWidth(currentSizes().length(200));
  picker->onSelect = [this, choices](int index) {
    flow_.chooseFrameRate(choices[std::size_t(index)]);
  };
  rateRow->addWidget(picker);
  rateRow->addWidget(
      styledLabel(QStringLiteral("fps"), {.points = 11, .colour = Theme::textTertiary}, page));
  rateRow->addStretch(1);
  right->addLayout(rateRow);
  right->addSpacing(6);
  auto* note = styledLabel({}, {.points = 11, .colour = Theme::textTertiary, .wrap = true}, page);
  note->setObjectName(QStringLiteral("welcome.rateNote"));
  right->addWidget(note);
  right->addStretch(1);
  row->addLayout(right, 1);

  // Sets everything on the page that depends on the model in one go, whichever of the three
  // signals came. It copies the widget pointers, which are valid as long as the page, its
  // connection context.
  const auto refresh = [=, guarded = QPointer<WelcomeModel>(&model)] {
    WelcomeModel* current = guarded.data();
    if (current == nullptr) return;
    // Before a template is chosen there may be no setup, but the preview still needs a fit and a
    // background. A timelapse with the current shape and rate stands in for display only; nothing
    // is written to the model.
    const ProjectSetup shown = current->setup().value_or(
        ProjectSetup(ProjectTemplate::timelapse, current->shape(), current->frameRate()));
    preview->setValues(current->shape(), shownFit(shown), shownBlur(shown));
    sizeText->setText(sizeLine(current->shape()));
    fitText->setText(fitLine(shown));
    note->setText(rateNote(current->projectTemplate()));
    for (std::size_t i = 0; i < rows.size(); ++i)
      rows[i]->setSelected(current->shape() == static_cast<CanvasShape>(i));
    // If the rate in force is not among the choices, -1 remains and the picker shows no selection,
    // instead of marking a rate that isn't used.
    int chosen = -1;
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (choices[i] == current->effectiveFrameRate()) chosen = int(i);
    picker->setSelection(chosen >= 0 ? Mixed<int>::uniform(chosen) : Mixed<int>::none());
  };
  refresh();
  connect(&model, &WelcomeModel::shapeChanged, page, refresh);
  connect(&model, &WelcomeModel::frameRateChanged, page, refresh);
  // The template counts here too: it decides the rate note and can change the fit and the blur
  // that the setup gives.
  connect(&model, &WelcomeModel::projectTemplateChanged, page, refresh);
  return page;
}

QWidget* WelcomeSheet::makeWorkspacePage() {
  auto* page = new QWidget(content_);
  page->setObjectName(QStringLiteral("welcome.workspacePage"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);

  auto* panels = new QHBoxLayout;
  panels->setSpacing(26);
  auto* miniature = new WorkspaceMiniature(page);
  miniature->setFixedSize(475, 273);
  auto* miniatureBox = new QVBoxLayout;
  miniatureBox->setContentsMargins(6, 6, 0, 0);
  miniatureBox->addWidget(miniature);
  panels->addLayout(miniatureBox);
  auto* legend = new QVBoxLayout;
  legend->setContentsMargins(0, 4, 0, 0);
  legend->setSpacing(13);
  // The position gives the badge number: Media is 1, Program 2, Inspector 3 and Timeline 4. The
  // page's subtitle promises that the numbers match the real window, so a new order here needs the
  // same order there and in the miniature.
  const std::array<std::pair<const char*, const char*>, 4> pairs{{
      {"Media", "Your imported photos. Drag them onto the timeline."},
      {"Program", "Plays the video exactly as it will export."},
      {"Inspector", "Settings for whatever you select."},
      {"Timeline", "The order and timing, left to right."},
  }};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto* entry = new QHBoxLayout;
    entry->setSpacing(10);
    entry->addWidget(new NumberBadge(int(i) + 1, page), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(
        QString::fromUtf8(pairs[i].first),
        {.points = 12.5, .colour = Theme::textPrimary, .weight = FontWeight::semibold}, page));
    texts->addWidget(styledLabel(QString::fromUtf8(pairs[i].second),
                                 {.points = 11.5, .colour = Theme::textSecondary, .wrap = true},
                                 page));
    entry->addLayout(texts, 1);
    legend->addLayout(entry);
  }
  legend->addStretch(1);
  panels->addLayout(legend, 1);
  column->addLayout(panels);

  auto* keys = new QVBoxLayout;
  keys->setSpacing(9);
  // The heading states a count, while the entries come from the catalogue; a change to the number
  // of essentials needs a change to this text.
  keys->addWidget(styledLabel(QStringLiteral("Five keys worth knowing").toUpper(),
                              capsStyle(Theme::textTertiary), page));
  auto* items = new QHBoxLayout;
  items->setSpacing(0);
  for (const ShortcutRow& shortcutRow : ShortcutCatalog::essentials()) {
    auto* item = new QVBoxLayout;
    item->setContentsMargins(0, 0, 10, 0);
    item->setSpacing(5);
    auto* caps = new KeyCaps(ShortcutCatalog::chords(shortcutRow.ids), true, page);
    item->addWidget(caps, 0, Qt::AlignLeft);
    item->addWidget(styledLabel(QString::fromStdString(shortcutRow.title),
                                {.points = 11, .colour = Theme::textSecondary, .wrap = true},
                                page));
    item->addStretch(1);
    // Equal stretch gives the columns the same share of the width, so long captions wrap within
    // their own column.
    items->addLayout(item, 1);
  }
  keys->addLayout(items);
  column->addLayout(keys);
  column->addStretch(1);
  return page;
}

QWidget* WelcomeSheet::makeStartPage(WelcomeModel& model) {
  auto* page = new QWidget(content_);
  page->setObjectName(QStringLiteral("welcome.startPage"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  struct Option {
    const char* icon;
    const char* title;
    const char* detail;
    bool prominent;
    WelcomeStartOption choice;
    const char* id;
  };
  // Exactly one option is prominent, and it is the one Return chooses in keyPressEvent.
  const std::array<Option, 3> options{{
      {"square.and.arrow.down", "Import Images\u2026",
       "Choose photos or a folder. They go onto the timeline in name order.", true,
       WelcomeStartOption::importImages, "welcome.start.import"},
      {"sun.horizon", "Try the Sample Project",
       "48 generated frames of a sunrise, set up as a timelapse and ready to play.", false,
       WelcomeStartOption::trySample, "welcome.start.sample"},
      {"rectangle.dashed", "Start Empty", "Drop photos in whenever you're ready.", false,
       WelcomeStartOption::startEmpty, "welcome.start.empty"},
  }};
  for (const Option& option : options) {
    auto* widget = new StartOption(option.icon, QString::fromUtf8(option.title),
                                   QString::fromUtf8(option.detail), option.prominent, page);
    widget->setObjectName(QString::fromUtf8(option.id));
    widget->setFixedHeight(currentSizes().length(68));
    // Copies the choice, because the array of options is gone once this function returns.
    widget->action = [this, choice = option.choice] { flow_.finishWelcome(choice); };
    column->addWidget(widget);
  }
  column->addStretch(1);
  column->addSpacing(0);
  auto* last = new QHBoxLayout;
  last->setSpacing(14);
  auto* check =
      new CheckRow(QStringLiteral("Show me around the workspace first (5 quick tips)"), page);
  check->setObjectName(QStringLiteral("welcome.takeTour"));
  check->setOn(model.takeTour());
  QPointer<WelcomeModel> guarded(&model);
  // Only flips the flag in the model. The row is redrawn by the signal handler below, so it shows
  // what the model holds even if the flag is changed from elsewhere.
  check->action = [guarded] {
    if (WelcomeModel* m = guarded.data()) m->setTakeTour(!m->takeTour());
  };
  connect(&model, &WelcomeModel::takeTourChanged, check, [check, guarded] {
    if (WelcomeModel* m = guarded.data()) check->setOn(m->takeTour());
  });
  last->addWidget(check);
  last->addStretch(1);
  // The chip appears only when there is a setup to sum up. It is built once and not refreshed,
  // since no control on this page changes the template, the shape or the rate.
  if (auto setup = model.setup()) {
    auto* chip = new SummaryChip(setupSummary(*setup), setupSummaryLabel(*setup), page);
    chip->setObjectName(QStringLiteral("welcome.summary"));
    last->addWidget(chip);
  }
  column->addLayout(last);
  return page;
}

}  // namespace quorvale::app
