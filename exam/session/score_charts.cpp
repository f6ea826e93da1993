/*
 * Builds the two horizontal bar charts of the score report and reads their bars back. TotalBars
 * and SectionBars turn a grading result into TChartBar lists. FillTotalChart and FillSectionChart
 * pass those lists, with an axis range and tick count, to FillChart, which empties the given chart
 * and rebuilds its series and axes. ChartBars reads set i's value at category i, which matches
 * where FillChart puts each bar's length. TitleAsTyped keeps repeated blanks in a title visible.
 */
#include "exam/session/score_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QHorizontalStackedBarSeries>
#include <QValueAxis>

#include "exam/session/grading.h"

namespace marvessa {

namespace {

const QColor kGreen(0x00, 0x80, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);

// Category labels wider than this wrap onto further lines at blanks, so that
// long section names leave the bars room on a narrow chart.
inline constexpr int kLabelWrapWidth = 130;

// Axis labels are rich text: the lines are joined with <br>.
QString WrappedLabel(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  // trimmed and SkipEmptyParts drop outer and repeated blanks, so "Planning (47/51) " becomes the
  // category "Planning (47/51)", and a blank-only text gives an empty label.
  const QStringList words = text.trimmed().split(' ', Qt::SkipEmptyParts);
  QStringList lines;
  QString line;
  for (const QString& word : words) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    // A line is only broken when it already holds a word, so a single word wider than the limit
    // stays whole on a line of its own.
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > kLabelWrapWidth) {
      // Each finished line is HTML-escaped before the <br> join, so an & or < in a section name is
      // drawn literally and not read as markup.
      lines << line.toHtmlEscaped();
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line.toHtmlEscaped();
  return lines.join("<br>");
}

}  // namespace

QString TitleAsTyped(const QString& title) {
  // The chart draws its title as rich text, which folds runs of blanks into
  // one; every blank after a blank becomes a no-break space.
  QString shown = title;
  // The loop starts at 1 so the first blank of a run stays a plain space; testing for a preceding
  // Nbsp carries the change along a run, so "a   b" becomes "a", blank, Nbsp, Nbsp, "b".
  for (qsizetype i = 1; i < shown.size(); ++i)
    if (shown[i] == u' ' && (shown[i - 1] == u' ' || shown[i - 1] == QChar::Nbsp)) shown[i] = QChar::Nbsp;
  return shown;
}

namespace {

void FillChart(QChart& chart, const std::vector<TChartBar>& bars, const QString& title, double maximum,
               int ticks) {
  chart.removeAllSeries();
  // removeAxis gives the axis back to the caller, so each axis is deleted here; refilling a chart
  // many times leaves no old axes behind.
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setTitle(TitleAsTyped(title));
  chart.legend()->hide();
  chart.setAnimationOptions(QChart::NoAnimation);
  chart.setDropShadowEnabled(false);  // flat
  chart.setBackgroundRoundness(0);

  auto* series = new QHorizontalStackedBarSeries;
  QStringList categories;
  auto* labels = new QBarCategoryAxis;
  for (size_t i = 0; i < bars.size(); ++i) {
    auto* set = new QBarSet(bars[i].label);
    // Each set holds one value per bar, zero except at its own index: for two bars of 850, set 0
    // is {850, 0} and set 1 is {0, 850}.
    for (size_t j = 0; j < bars.size(); ++j) set->append(i == j ? bars[i].length : 0.0);
    set->setColor(bars[i].colour);
    set->setBorderColor(bars[i].colour.darker(130));
    series->append(set);
    // The wrap width is measured in the category axis's own label font, so the measured width
    // matches the drawn text.
    categories << WrappedLabel(bars[i].label, labels->labelsFont());
  }
  series->setBarWidth(0.6);
  chart.addSeries(series);

  auto* values = new QValueAxis;
  values->setRange(0, maximum);
  values->setTickCount(ticks);
  values->setLabelFormat("%d");
  chart.addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);
  labels->append(categories);
  labels->setTruncateLabels(false);
  chart.addAxis(labels, Qt::AlignLeft);
  series->attachAxis(labels);
}

}  // namespace

std::vector<TChartBar> TotalBars(const TGradeResult& result) {
  // Kept apart from FillTotalChart so callers can get the bars without a chart.
  return {{"Your score", result.score, kGreen}, {"Required score", double(kPassingScore), kBlue}};
}

std::vector<TChartBar> SectionBars(const TGradeResult& result) {
  std::vector<TChartBar> bars;
  // Counting down from kSectionCount adds the highest section first, so it is drawn lowest and
  // section 1 ends up at the top.
  for (int s = kSectionCount; s >= 1; --s)
    bars.push_back({SectionBarLabel(s, result.Section(s)), double(result.Section(s).percent), kRed});
  return bars;
}

void FillTotalChart(QChart& chart, const TGradeResult& result, const QString& title) {
  // With a maximum of 1000 this gives 1000 / 100 + 1 = 11 ticks, one every 100.
  FillChart(chart, TotalBars(result), title, kMaximumScore, kMaximumScore / 100 + 1);
}

void FillSectionChart(QChart& chart, const TGradeResult& result, const QString& title) {
  // Percentages run from 0 to 100; 11 ticks put one every 10.
  FillChart(chart, SectionBars(result), title, 100, 11);
}

std::vector<TChartBar> ChartBars(const QChart& chart) {
  std::vector<TChartBar> bars;
  for (QAbstractSeries* s : chart.series()) {
    auto* series = qobject_cast<QAbstractBarSeries*>(s);
    if (!series) continue;
    const QList<QBarSet*> sets = series->barSets();
    for (int i = 0; i < sets.size(); ++i)
      bars.push_back({sets[i]->label(), i < sets[i]->count() ? sets[i]->at(i) : 0.0, sets[i]->color()});
  }
  return bars;
}

}  // namespace marvessa
