/*
 * Shows one exam item in a scroll area: the question panel with a one-pixel line under it, two
 * exhibit buttons, a hidden calculator button, answer rows of radio button, check box and wrapped
 * label, and an explanation. LayoutItem fills texts and visibility and hands widths to Place,
 * which takes positions from LayoutItemGeometry. Resizing and SetFonts run the same path again
 * through Relayout, which also scrolls back to the top. ShowChoices, ApplyKeyDisplay and
 * SetCalcVisible change checks, highlights and shown parts without moving controls. Clicks go out
 * through the callback members, each called only when set.
 */
#include "exam/presentation/item_pane.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace marvessa {

using namespace item_geometry;

// Background of an answer label in the key while the key is on show; kPlainColor is the background
// of every other label.
const QColor TItemPane::kKeyColor = QColor(0x00, 0xFF, 0xFF);
const QColor TItemPane::kPlainColor = QColor(0xFF, 0xFF, 0xFF);

namespace {

// A plain widget does not paint its Window colour; autofill makes it fill its background with that
// colour.
void SetBackground(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// Labels draw text in WindowText and buttons in ButtonText, so both roles are set to serve either
// kind of control.
void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  p.setColor(QPalette::ButtonText, colour);
  w->setPalette(p);
}

// Plain-text format shows the stored text as it is, with no rich-text reading. Top-left alignment
// keeps the first line level with the control beside it.
QLabel* WrappedLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  l->setMargin(0);
  l->setIndent(0);
  return l;
}

}  // namespace

TItemPane::TItemPane(QWidget* parent) : QScrollArea(parent) {
  setObjectName("ScrollBox1");
  // A stop of its own for Tab: the arrows and page keys scroll a long item.
  setAccessibleName("Item");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(false);
  // The viewport shows below content shorter than the pane, so it gets the same white.
  SetBackground(viewport(), Qt::white);
  BuildControls();
  ApplyFonts();
  // A control reached by its access key scrolls into sight as by Tab.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Only focus moving onto the item's own controls scrolls the pane.
    if (now && ui_.Content->isAncestorOf(now)) ensureWidgetVisible(now);
  });
}

void TItemPane::BuildControls() {
  // Content has no parent until setWidget, at the end of BuildControls, takes it over.
  ui_.Content = new QWidget;
  ui_.Content->setObjectName("ItemContent");
  SetBackground(ui_.Content, Qt::white);
  QWidget* c = ui_.Content;

  ui_.QPanel = new QWidget(c);
  ui_.QPanel->setObjectName("QPanel");
  SetBackground(ui_.QPanel, Qt::white);
  ui_.QText = WrappedLabel("QText", ui_.QPanel);
  ui_.QText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ui_.QText->setAccessibleName("Question");
  ui_.Shape1 = new QFrame(c);
  ui_.Shape1->setObjectName("Shape1");
  SetBackground(ui_.Shape1, Qt::blue);

  ui_.ExhBtnA = new QPushButton("Exhibit &1", c);
  ui_.ExhBtnA->setObjectName("ExhBtnA");
  ui_.ExhBtnB = new QPushButton("Exhibit &2", c);
  ui_.ExhBtnB->setObjectName("ExhBtnB");
  // With autoDefault off, a focused button does not become a dialog's default button.
  for (QPushButton* b : {ui_.ExhBtnA, ui_.ExhBtnB}) {
    b->setAutoDefault(false);
    b->resize(kExhibitWidth, kExhibitHeight);
  }
  ui_.ExhBtnA->move(kExhibitALeft, 0);
  ui_.ExhBtnB->move(kExhibitBLeft, 0);
  ui_.CalcButton = new QToolButton(c);
  ui_.CalcButton->setObjectName("CalcButton");
  ui_.CalcButton->setAutoRaise(true);
  ui_.CalcButton->setAccessibleName("Calculator");
  ui_.CalcButton->setToolTip("Calculator");
  ui_.CalcButton->setText("Calc");  // until the calculator setting gives its icon
  ui_.CalcButton->resize(kCalcWidth, kCalcHeight);
  ui_.CalcButton->hide();
  // Each hook is read at click time, so it can be set or replaced after construction.
  connect(ui_.ExhBtnA, &QPushButton::clicked, this, [this] { if (OnPict1ButtonClick) OnPict1ButtonClick(); });
  connect(ui_.ExhBtnB, &QPushButton::clicked, this, [this] { if (OnPict2ButtonClick) OnPict2ButtonClick(); });
  connect(ui_.CalcButton, &QToolButton::clicked, this, [this] { if (OnCalcButtonClick) OnCalcButtonClick(); });

  for (int n = 0; n < kAnswerCount; ++n) {
    const auto i = static_cast<size_t>(n);
    // For n = 2 the caption is "&c." (access key Alt+C) and the names are RadioButton3 and
    // CheckBox3.
    const QString caption = QString("&%1.").arg(QChar(u'a' + n));
    auto* radio = new QRadioButton(caption, c);
    radio->setObjectName(QString("RadioButton%1").arg(n + 1));
    auto* check = new QCheckBox(caption, c);
    check->setObjectName(QString("CheckBox%1").arg(n + 1));
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(radio), static_cast<QAbstractButton*>(check)}) {
      b->resize(kSelectorWidth, kSelectorHeight);
      b->hide();
    }
    ui_.RadioButton[i] = radio;
    ui_.CheckBox[i] = check;
    // Every radio button reports the same way: the checked state of all rows, read after Qt has
    // moved the exclusive check, through the one hook.
    connect(radio, &QRadioButton::clicked, this, [this] {
      TAnswerFlags checked{};
      for (size_t k = 0; k < checked.size(); ++k) checked[k] = ui_.RadioButton[k]->isChecked();
      if (OnRadioButton1Click) OnRadioButton1Click(checked);
    });
    // A check box reports only its own row and its new state.
    connect(check, &QCheckBox::clicked, this, [this, n](bool on) { if (OnCheckBoxClick) OnCheckBoxClick(n, on); });
    QLabel* label = WrappedLabel(qPrintable(QString("ALabel%1").arg(n + 1)), c);
    SetBackground(label, kPlainColor);
    // QLabel has no click signal; eventFilter turns a left-button release on the label into
    // OnALabelClick.
    label->installEventFilter(this);
    label->hide();
    ui_.ALabel[i] = label;
  }
  ui_.ExpText = WrappedLabel("ExpText", c);
  ui_.ExpText->setAccessibleName("Explanation");
  ui_.ExpText->hide();

  // Keyboard order: the selectors, the question, the exhibit buttons.
  QWidget* previous = nullptr;
  // Each call links the previous widget to this one, building one Tab chain in call order.
  auto chain = [&previous](QWidget* w) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  };
  for (QRadioButton* r : ui_.RadioButton) chain(r);
  for (QCheckBox* b : ui_.CheckBox) chain(b);
  chain(ui_.QText);
  chain(ui_.ExhBtnA);
  chain(ui_.ExhBtnB);
  chain(ui_.CalcButton);
  setWidget(ui_.Content);
}

// Sets only fonts and colours; positions are worked out again by SetFonts through Relayout.
void TItemPane::ApplyFonts() {
  ui_.QText->setFont(fonts_.question);
  SetTextColour(ui_.QText, fonts_.questionColor);
  // The answer font is the pane's own.
  ui_.Content->setFont(fonts_.answer);
  for (QWidget* w : std::initializer_list<QWidget*>{ui_.ExhBtnA, ui_.ExhBtnB}) w->setFont(fonts_.answer);
  for (int n = 0; n < kAnswerCount; ++n) {
    const auto i = static_cast<size_t>(n);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.RadioButton[i], ui_.CheckBox[i], ui_.ALabel[i]}) {
      w->setFont(fonts_.answer);
      SetTextColour(w, fonts_.answerColor);
    }
  }
  ui_.ExpText->setFont(fonts_.explanation);
  SetTextColour(ui_.ExpText, fonts_.explanationColor);
}

void TItemPane::SetFonts(const TItemFonts& fonts) {
  fonts_ = fonts;
  ApplyFonts();
  Relayout();
}

void TItemPane::LayoutItem(const TItemContent& item) {
  // The copy in item_ lets Relayout lay the same item out again later.
  item_ = item;
  hasItem_ = true;
  // The pane is out of sight while its controls move, so the candidate
  // never sees a half-placed item; the focus stays where it was.
  QWidget* focus = QApplication::focusWidget();
  const bool focusInside = focus && ui_.Content->isAncestorOf(focus);
  ui_.Content->hide();
  // Every layout starts scrolled to the top, a resize included.
  verticalScrollBar()->setValue(0);

  ui_.QText->setText(item_.text);
  // A screen reader names the label "Question" and reads its text from the
  // description, as it reads each answer beside its letter.
  ui_.QText->setAccessibleDescription(item_.text);
  // labelTexts_ then feeds the labels, their screen-reader descriptions and Place's measurement.
  TakeAnswerTexts(item_, labelTexts_);
  for (int n = 0; n < kAnswerCount; ++n) {
    const auto i = static_cast<size_t>(n);
    const bool shown = item_.HasAnswer(n);
    ui_.ALabel[i]->setText(labelTexts_[i]);
    ui_.ALabel[i]->setVisible(shown);
    // Single-response items show radio buttons and multiple-response items show check boxes; a row
    // without an answer shows neither.
    ui_.RadioButton[i]->setVisible(shown && !item_.multiple);
    ui_.CheckBox[i]->setVisible(shown && item_.multiple);
    ui_.RadioButton[i]->setAccessibleDescription(labelTexts_[i]);
    ui_.CheckBox[i]->setAccessibleDescription(labelTexts_[i]);
  }
  ui_.ExhBtnA->setVisible(!item_.pict1.isEmpty());
  ui_.ExhBtnB->setVisible(!item_.pict2.isEmpty());
  ui_.ExpText->setText(item_.expl);
  ui_.ExpText->setAccessibleDescription(item_.expl);

  // The width left for the content depends on whether the item needs the
  // vertical scroll bar, which depends on its height at that width.
  int contentWidth = width();
  Place(contentWidth);
  // The second pass runs only when the full-width layout is taller than the pane. For example,
  // with a 722-wide pane and a 16-pixel bar hint, the item is laid out again at 706.
  if (ContentHeight() > height()) {
    contentWidth = width() - verticalScrollBar()->sizeHint().width();
    Place(contentWidth);
  }
  ui_.Content->show();
  // Hiding the content moved focus away. Focus goes back only if it was inside and that control is
  // still shown for this item.
  if (focusInside && focus->isVisible()) focus->setFocus();
}

void TItemPane::Place(int contentWidth) {
  const TQtTextMeasure measure(fonts_);
  // The pane width and contentWidth both go in, with fonts_ measuring the wrapped texts. The
  // result stays in geometry_ for ContentHeight.
  geometry_ = LayoutItemGeometry(item_, labelTexts_, width(), contentWidth, measure);
  const TItemGeometry& g = geometry_;
  ui_.QPanel->setGeometry(0, 0, contentWidth, g.panelHeight);
  ui_.QText->setGeometry(kPanelBorder, kPanelBorder, g.textWidth, g.textHeight);
  ui_.Shape1->setGeometry(0, g.panelHeight, contentWidth, 1);
  ui_.ExhBtnA->move(kExhibitALeft, g.buttonTop);
  ui_.ExhBtnB->move(kExhibitBLeft, g.buttonTop);
  ui_.CalcButton->move(g.calcLeft, g.buttonTop);
  for (size_t i = 0; i < g.labelTop.size(); ++i) {
    // A row's selector and label share one top, so the letter sits beside the first line of its
    // text.
    ui_.ALabel[i]->setGeometry(kLabelLeft, g.labelTop[i], g.labelWidth, g.labelHeight[i]);
    ui_.RadioButton[i]->move(kSelectorLeft, g.labelTop[i]);
    ui_.CheckBox[i]->move(kSelectorLeft, g.labelTop[i]);
  }
  ui_.ExpText->setGeometry(kExplanationLeft, g.explanationTop, g.explanationWidth, g.explanationHeight);
  ui_.Content->resize(contentWidth, ContentHeight());
}

// The scroll height includes the explanation and the calculator button only while they are shown.
int TItemPane::ContentHeight() const { return geometry_.ScrollExtent(explanationVisible_, calcVisible_); }

void TItemPane::Relayout() {
  // Without an item nothing is laid out; the next LayoutItem does that.
  if (hasItem_) LayoutItem(item_);
}

// Only hides the content. item_ stays, but Relayout skips it until the next LayoutItem.
void TItemPane::Clear() {
  hasItem_ = false;
  ui_.Content->hide();
}

void TItemPane::ShowChoices(const TAnswerFlags& shown) {
  // A checked radio button of a group cannot be unchecked while the group
  // is exclusive; none of this is reported as a click.
  for (QRadioButton* r : ui_.RadioButton) r->setAutoExclusive(false);
  // Only the selector kind the item uses gets checked, so the hidden kind always stays clear.
  for (size_t i = 0; i < shown.size(); ++i) {
    ui_.RadioButton[i]->setChecked(!item_.multiple && shown[i]);
    ui_.CheckBox[i]->setChecked(item_.multiple && shown[i]);
  }
  // Exclusivity comes back, so a user's click again unchecks the other radio buttons.
  for (QRadioButton* r : ui_.RadioButton) r->setAutoExclusive(true);
}

void TItemPane::ApplyKeyDisplay(const TKeyDisplay& key) {
  // Highlights and the explanation change without moving any control.
  for (size_t i = 0; i < key.highlighted.size(); ++i) {
    QLabel* label = ui_.ALabel[i];
    SetBackground(label, key.highlighted[i] ? kKeyColor : kPlainColor);
    // A screen reader gets the verdict from the description, which is empty on the other labels.
    label->setAccessibleDescription(key.highlighted[i] ? "Correct answer" : QString());
  }
  ui_.ExpText->setVisible(key.explanationVisible);
  // The content height changes only when the explanation's visibility changes, since ScrollExtent
  // depends on it.
  if (explanationVisible_ != key.explanationVisible) {
    explanationVisible_ = key.explanationVisible;
    ui_.Content->resize(ui_.Content->width(), ContentHeight());
  }
}

void TItemPane::SetCalcVisible(bool visible) {
  // The calculator button changes the scroll extent, so each call recomputes the content height.
  calcVisible_ = visible;
  ui_.CalcButton->setVisible(visible);
  ui_.Content->resize(ui_.Content->width(), ContentHeight());
}

void TItemPane::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // Any size change re-wraps the item through Relayout, which also returns to the top.
  Relayout();
}

bool TItemPane::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release on an answer label is taken, and it is consumed; everything else
  // goes on to QScrollArea.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int n = 0; n < kAnswerCount; ++n)
      if (watched == ui_.ALabel[static_cast<size_t>(n)]) {
        if (OnALabelClick) OnALabelClick(n);
        return true;
      }
  }
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace marvessa
