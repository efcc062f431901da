/*
 * Draws a bar chart of a summary outcome: for each period an in bar and an out bar, each a stack
 * of the logs' byte counts, with an optional dashed percentile line read against a second,
 * right-hand rate axis. SetOutcome turns the outcome into m_periods and m_series, which point into
 * the outcome it keeps, then works out both axes. Layout places the legend, the plot rectangle and
 * the label spacing from them, and runs again on each resize. Painting, hit testing and tool tips
 * all read back those fields through the geometry helpers SlotWidth, BarLeft, Y and RateY.
 */
#include "summary_chart.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "summary_formats.h"
#include "units.h"

namespace rodozez {

namespace {

constexpr int kMargin = 8;
constexpr int kSwatch = 10;
constexpr double kGroupShare = 0.8; // of a period's width; the rest parts it from the next
constexpr int kMaxBarWidth = 56;

// A qualitative palette: twelve hues that stay apart from each other on white, for the incoming
// bars of up to twelve logs; more logs take them again. The outgoing bars are paler.
constexpr std::array<QRgb, 12> kLogColours = {0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2,
                                              0x59a14f, 0xedc948, 0xb07aa1, 0xff9da7,
                                              0x9c755f, 0x2c2c6e, 0x17becf, 0x8c1d40};

} // namespace

namespace {

// Climbs units while the largest value reaches the next one, then takes a step of 1, 2, 5 or 10
// times a power of ten no smaller than a ticks'th of the range, and rounds the top up to a whole
// step. For 3,500,000 bytes and five ticks in base 1024 the unit is MiB, inUnits about 3.34, rough
// about 0.67, magnitude 0.1, step 1 and top 4.
ByteAxis AxisFor(double largest, int ticks, double base, const std::array<const char*, 7>& units) {
    ByteAxis axis;
    std::size_t power = 0;
    while (power + 1 < units.size() && largest >= axis.unit * base) {
        axis.unit *= base;
        ++power;
    }
    axis.unitName = QString::fromLatin1(units[power]);
    const double inUnits = largest / axis.unit; // below 1024, but for EiB
    // A largest of zero or less would give log10 nothing to work on, so the axis falls back to one
    // step of 1.
    if (inUnits <= 0) {
        axis.step = 1;
        axis.top = 1;
        return axis;
    }
    const double rough = inUnits / std::max(ticks, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    axis.step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        axis.step = factor * magnitude;
        if (axis.step >= rough)
            break;
    }
    // A largest of 2 bytes gives rough 0.4 and step 0.5, which is raised here to 1.
    if (power == 0)
        axis.step = std::max(axis.step, 1.0); // no fractions of a byte
    // The 1e-9 keeps a quotient that rounding left a hair above a whole number from gaining a
    // step; 1.5 MiB gives step 0.5 and top 1.5.
    axis.top = std::ceil(inUnits / axis.step - 1e-9) * axis.step;
    // Just enough decimals to show the step: step 0.5 gives 1, step 0.05 gives 2.
    axis.decimals = axis.step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(axis.step) - 1e-9));
    return axis;
}

} // namespace

ByteAxis ByteAxisFor(double largest, int ticks) {
    return AxisFor(largest, ticks, 1024, {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"});
}

ByteAxis RateAxisFor(double largest, int ticks) {
    return AxisFor(largest, ticks, 1000,
                   {"bit/s", "kbit/s", "Mbit/s", "Gbit/s", "Tbit/s", "Pbit/s", "Ebit/s"});
}

QColor TSummaryChart::PercentileColour() {
    return QColor(0xb2, 0x18, 0x2b);
}

// Mouse tracking delivers mouseMoveEvent with no button held, which the hover outline and the tool
// tip that follows the pointer rely on; the background is filled with the palette's Base colour.
TSummaryChart::TSummaryChart(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// One log gets a fixed hue; with several, the index picks from the twelve-colour palette, so index
// 12 takes the same colour as index 0.
QColor TSummaryChart::InColour(int index, int count) {
    if (count <= 1)
        return QColor::fromHsl(212, 170, 110);
    return QColor(kLogColours[static_cast<std::size_t>(index) % kLogColours.size()]);
}

// The out colour is the log's in colour lightened, or a fixed second hue for a single log.
QColor TSummaryChart::OutColour(int index, int count) {
    if (count <= 1)
        return QColor::fromHsl(26, 210, 120);
    return InColour(index, count).lighter(135);
}

// Everything derived from the previous outcome is cleared before building anew; m_periods and
// m_series hold raw pointers into *m_outcome, so they are valid only while m_outcome holds it.
void TSummaryChart::SetOutcome(std::shared_ptr<const SummaryOutcome> outcome) {
    m_outcome = std::move(outcome);
    // The locale is taken afresh, so period names and figures follow the current default locale.
    m_locale = QLocale();
    m_periods.clear();
    m_series.clear();
    m_hover = {};
    m_colourCount = 0;
    if (m_outcome) {
        // The periods as the summary combined the logs; each log's rows found by where they start.
        const SummaryRequest& request = m_outcome->request;
        const std::vector<CombinedRow>& periods = m_outcome->combined.periods;
        if (!periods.empty()) {
            // Days name their year where the range spans years, so that the axis never reads as
            // one year.
            const auto yearOf = [&request](std::int64_t second) {
                return QDateTime::fromSecsSinceEpoch(second, request.zone).date().year();
            };
            // end - 1 is the range's last second, so a range ending exactly at the start of a year
            // still counts as one year.
            const bool withYear = yearOf(periods.front().start) != yearOf(periods.back().end - 1);
            for (const CombinedRow& period : periods) {
                // Both stacks start at zero and the rates pointer is null; the sum pointer is the
                // combined row itself.
                m_periods.push_back(
                    {period.start, period.end,
                     PeriodName(m_locale, request.zone, request.by, period.start, period.end),
                     PeriodAxisName(m_locale, request.zone, request.by, period.start, period.end,
                                    withYear),
                     0.0, 0.0, &period, nullptr});
            }
        }
        // m_colourCount counts every log, empty ones too, and each series keeps its log's index i
        // as its colour, so a log's colour does not shift when another log has no rows.
        m_colourCount = static_cast<int>(m_outcome->logs.size());
        for (int i = 0; i < m_colourCount; ++i) {
            const LogOutcome& log = m_outcome->logs[static_cast<std::size_t>(i)];
            if (log.rows.empty())
                continue;
            Series series{QFileInfo(log.path).fileName(), {}, i};
            series.rows.assign(m_periods.size(), nullptr);
            // Rows and periods are walked together in order: a row goes to the first period, from
            // the current one on, whose end lies past its start. With periods ending at 10, 20 and
            // 30 and rows starting at 10 and 20, the second and third periods get them and the
            // first stays null.
            std::size_t next = 0;
            for (std::size_t p = 0; p < m_periods.size() && next < log.rows.size(); ++p) {
                if (log.rows[next].start < m_periods[p].end)
                    series.rows[p] = &log.rows[next++];
            }
            m_series.push_back(std::move(series));
        }
    }
    // The highest in or out stack sets the byte axis, over five ticks.
    double largest = 0;
    for (std::size_t p = 0; p < m_periods.size(); ++p) {
        for (std::size_t s = 0; s < m_series.size(); ++s) {
            m_periods[p].inStack += ShareBytes(s, p, 0);
            m_periods[p].outStack += ShareBytes(s, p, 1);
        }
        largest = std::max({largest, m_periods[p].inStack, m_periods[p].outStack});
    }
    m_axis = ByteAxisFor(largest, 5);
    // The percentile's line, where the chart shows one log or one bill: the figures of several
    // logs apart add up to no bill's.
    m_hasRates = false;
    m_percentileName.clear();
    double fastest = 0;
    if (m_outcome && m_outcome->request.percentile && m_series.size() == 1) {
        const Series& series = m_series.front();
        const LogOutcome& log = m_outcome->logs[static_cast<std::size_t>(series.colour)];
        m_percentileName = QString::fromStdString(PercentileName(*m_outcome->request.percentile));
        for (std::size_t p = 0; p < m_periods.size(); ++p) {
            const PeriodTotals* row = series.rows[p];
            if (row == nullptr)
                continue;
            // A row's place in log.rows is its index in log.percentiles; a row whose index falls
            // outside it, or whose percentile is empty, draws no line.
            const auto at = static_cast<std::size_t>(row - log.rows.data());
            if (at < log.percentiles.size() && log.percentiles[at].totalPercentile) {
                m_periods[p].rates = &log.percentiles[at];
                fastest =
                    std::max(fastest, static_cast<double>(*log.percentiles[at].totalPercentile));
                m_hasRates = true;
            }
        }
    }
    // With no rates fastest stays 0, which gives the rate axis one step of 1.
    m_rateAxis = RateAxisFor(fastest, 5);
    setAccessibleDescription(Description());
    // Layout must come after both axes, as the label widths it measures come from them.
    Layout();
    update();
}

// Builds the accessible description from the same fields the chart draws, recomputing the highest
// stack and the fastest rate.
QString TSummaryChart::Description() const {
    if (m_periods.empty())
        return tr("No periods to show");
    QString text = m_periods.size() == 1
                       ? tr("Bars of the bytes in and out for %1").arg(m_periods.front().text)
                       : tr("Bars of the bytes in and out for %1 periods, from %2 to %3")
                             .arg(m_locale.toString(static_cast<qlonglong>(m_periods.size())),
                                  m_periods.front().text, m_periods.back().text);
    if (m_colourCount > 1) {
        QStringList names;
        for (const Series& log : m_series)
            names << log.name;
        text += tr(", each bar a stack of the logs %1").arg(names.join(QStringLiteral(", ")));
    }
    double largest = 0;
    for (const Period& period : m_periods)
        largest = std::max({largest, period.inStack, period.outStack});
    text += tr("; the highest bar %1").arg(BytesText(m_locale, static_cast<std::int64_t>(largest)));
    if (m_hasRates) {
        std::int64_t fastest = 0;
        for (const Period& period : m_periods) {
            if (period.rates)
                fastest = std::max(fastest, *period.rates->totalPercentile);
        }
        text += tr("; a line for each period's %1 percentile of in + out, the highest %2")
                    .arg(m_percentileName, QString::fromStdString(BitRateFigure(fastest)));
    }
    return text + u'.';
}

double TSummaryChart::ShareBytes(std::size_t series, std::size_t period, int bar) const {
    // Over an open range a log may cover fewer periods than others: it adds nothing beyond.
    const PeriodTotals* row = m_series[series].rows[period];
    if (row == nullptr)
        return 0;
    // Negative rates are the log's own business; bars show what is above zero.
    return std::max(0.0, static_cast<double>(bar == 0 ? row->inBytes : row->outBytes));
}

void TSummaryChart::resizeEvent(QResizeEvent* event) {
    Layout();
    QWidget::resizeEvent(event);
}

namespace {

// Legend order: In and Out first, the percentile line when a name is given, then, with several
// logs, one pair of swatches per series; a single log needs no item of its own, since In and Out
// already carry its colours.
template <typename Series>
std::vector<LegendItem> LegendItems(const std::vector<Series>& series, int colourCount,
                                    const QString& percentileName) {
    std::vector<LegendItem> items;
    if (colourCount > 1) {
        // Each log has a hue of its own, in dark and out pale: In and Out in greys, dark and pale,
        // so that neither passes for a log's colour.
        items.push_back({QColor(0x5a, 0x5a, 0x5a), {}, false, QObject::tr("In")});
        items.push_back({QColor(0xb8, 0xb8, 0xb8), {}, false, QObject::tr("Out")});
    } else {
        items.push_back({TSummaryChart::InColour(0, 1), {}, false, QObject::tr("In")});
        items.push_back({TSummaryChart::OutColour(0, 1), {}, false, QObject::tr("Out")});
    }
    if (!percentileName.isEmpty())
        items.push_back({TSummaryChart::PercentileColour(),
                         {},
                         false,
                         QObject::tr("%1 percentile of in + out (right axis)").arg(percentileName),
                         true});
    if (colourCount > 1) {
        for (const Series& log : series)
            items.push_back({TSummaryChart::InColour(log.colour, colourCount),
                             TSummaryChart::OutColour(log.colour, colourCount), true, log.name});
    }
    return items;
}

// A line item and a pair both take two swatches and the one-pixel gap between them: 21 pixels
// against 10.
int SwatchWidth(const LegendItem& item) {
    return item.line ? 2 * kSwatch + 1 : item.pair ? 2 * kSwatch + 1 : kSwatch;
}

// Swatch, a 4-pixel gap, the text, and 14 pixels before the next item; Layout leaves those 14 out
// of the item's rectangle.
int ItemWidth(const QFontMetrics& metrics, const LegendItem& item) {
    return SwatchWidth(item) + 4 + metrics.horizontalAdvance(item.text) + 14;
}

} // namespace

// Computes every geometry field from m_series, the axes and the widget's size, so it has to run
// again whenever any of them changes.
void TSummaryChart::Layout() {
    const QFontMetrics metrics = fontMetrics();
    // Every item named, on as many lines as the names need.
    m_legend.clear();
    int lines = 1;
    int x = kMargin;
    for (LegendItem& item :
         LegendItems(m_series, m_colourCount, m_hasRates ? m_percentileName : QString())) {
        const int itemWidth = ItemWidth(metrics, item);
        // An item that does not fit starts a new line unless it already opens one, so an item
        // wider than the widget sits alone on its line instead of leaving an empty line above it.
        if (x + itemWidth > width() - kMargin && x > kMargin) {
            ++lines;
            x = kMargin;
        }
        const QRect place(x, kMargin + (lines - 1) * metrics.height(), itemWidth - 14,
                          metrics.height());
        m_legend.push_back({std::move(item), place});
        x += itemWidth;
    }
    m_legendLines = lines;

    int labelWidth = 0;
    // Steps through the same tick values PaintAxes draws, with half a step of slack so that
    // rounding accumulated in v does not drop the top tick.
    for (double v = 0; v <= m_axis.top + m_axis.step / 2; v += m_axis.step)
        labelWidth = std::max(labelWidth,
                              metrics.horizontalAdvance(m_locale.toString(v, 'f', m_axis.decimals) +
                                                        u' ' + m_axis.unitName));
    // The rate axis's labels at the right, where there is a line.
    int rateWidth = 0;
    for (double v = 0; m_hasRates && v <= m_rateAxis.top + m_rateAxis.step / 2;
         v += m_rateAxis.step)
        rateWidth = std::max(
            rateWidth, metrics.horizontalAdvance(m_locale.toString(v, 'f', m_rateAxis.decimals) +
                                                 u' ' + m_rateAxis.unitName));
    // The plot starts one text line below the legend, and bottom leaves one text line plus 4
    // pixels for the period labels.
    const int top = kMargin + m_legendLines * metrics.height() + metrics.height();
    const int left = kMargin + labelWidth + 6;
    const int right = width() - kMargin - 1 - (rateWidth > 0 ? rateWidth + 6 : 0);
    const int bottom = height() - kMargin - metrics.height() - 4;
    // Both corners are kept at least a pixel apart, so even a tiny widget gets a plot at least one
    // pixel each way.
    m_plot = QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)));

    int axisWidth = 0;
    for (const Period& period : m_periods)
        axisWidth = std::max(axisWidth, metrics.horizontalAdvance(period.axisText));
    const double slot = SlotWidth();
    // Only every m_labelStep-th period gets an axis label, so labels with 10 pixels of room do not
    // collide: slots of 20 pixels and a widest label of 45 give ceil(55 / 20) = 3.
    m_labelStep = std::max(1, static_cast<int>(std::ceil((axisWidth + 10) / slot)));
}

double TSummaryChart::SlotWidth() const {
    return double(m_plot.width()) / double(std::max<std::size_t>(m_periods.size(), 1));
}

double TSummaryChart::BarWidth() const {
    // Few periods make wide slots; bars wider than this read as areas, not bars.
    return std::clamp(SlotWidth() * kGroupShare / 2, 1.0, double(kMaxBarWidth));
}

// The two bars sit side by side, centred in the slot: slot 40 and bar width 16 put the in bar 4
// pixels in and the out bar 20.
double TSummaryChart::BarLeft(int period, int bar) const {
    const double slot = SlotWidth();
    return m_plot.left() + slot * period + (slot - 2 * BarWidth()) / 2 + bar * BarWidth();
}

// Linear from the plot's bottom up to the rate axis's top value, in bits per second; half the top
// lands half the plot's height above the bottom.
int TSummaryChart::RateY(double bitsPerSecond) const {
    const double share = bitsPerSecond / (m_rateAxis.top * m_rateAxis.unit);
    return m_plot.bottom() - static_cast<int>(std::lround(share * m_plot.height()));
}

// Callers read -1 as no line, for a period out of range or one without rates.
int TSummaryChart::PercentileLineY(int period) const {
    if (period < 0 || period >= static_cast<int>(m_periods.size()))
        return -1;
    const PercentileRow* rates = m_periods[static_cast<std::size_t>(period)].rates;
    return rates ? RateY(static_cast<double>(*rates->totalPercentile)) : -1;
}

QString TSummaryChart::PercentileLabel(int period) const {
    if (PercentileLineY(period) < 0)
        return {};
    return RateLabel(*m_periods[static_cast<std::size_t>(period)].rates);
}

QString TSummaryChart::RateLabel(const PercentileRow& rates) const {
    // The command line's cell, in the user's decimal mark: the bound too, where the rows are
    // coarse.
    std::string cell;
    AppendRateCellText(cell, rates.totalPercentile, rates.totalUpper);
    return m_percentileName + QStringLiteral(": ") + LocalFigureText(m_locale, cell);
}

// The same mapping as RateY, on the byte axis: with top 4 MiB and a plot 200 pixels high, 2 MiB
// lands 100 pixels above the bottom.
int TSummaryChart::Y(double bytes) const {
    const double share = bytes / (m_axis.top * m_axis.unit);
    return m_plot.bottom() - static_cast<int>(std::lround(share * m_plot.height()));
}

// Finds the period from x, then which bar, then walks that bar's stack from the bottom to find the
// series under y. Over a bar but above its stack, the result has period and bar set but the series
// still as constructed.
TSummaryChart::Hit TSummaryChart::HitAt(QPoint point) const {
    Hit hit;
    if (m_periods.empty() || !m_plot.contains(point))
        return hit;
    const double slot = SlotWidth();
    const int period = static_cast<int>((point.x() - m_plot.left()) / slot);
    if (period < 0 || period >= static_cast<int>(m_periods.size()))
        return hit;
    for (int bar = 0; bar < 2; ++bar) {
        const double left = BarLeft(period, bar);
        // A bar counts as at least 2 pixels wide here, so very thin bars can still be pointed at.
        if (point.x() < left || point.x() >= left + std::max(BarWidth(), 2.0))
            continue;
        hit.period = period;
        hit.bar = bar;
        // The stacked share under the pointer, from the bottom up.
        double below = 0;
        for (std::size_t s = 0; s < m_series.size(); ++s) {
            const double bytes = ShareBytes(s, static_cast<std::size_t>(period), bar);
            // Segments of zero bytes are skipped, and each segment reaches one pixel above its
            // top, so a pointer on its top edge still hits it.
            if (bytes > 0 && point.y() <= Y(below) && point.y() >= Y(below + bytes) - 1) {
                hit.series = static_cast<int>(s);
                break;
            }
            below += bytes;
        }
        return hit;
    }
    return hit;
}

// The percentile line wins over the bars beneath it when the pointer is within 3 pixels of it
// vertically.
QString TSummaryChart::TextAt(QPoint point) const {
    if (m_hasRates && m_plot.contains(point)) {
        const int period = static_cast<int>((point.x() - m_plot.left()) / SlotWidth());
        const int y = PercentileLineY(period);
        if (y >= 0 && std::abs(point.y() - y) <= 3) {
            const Period& shown = m_periods[static_cast<std::size_t>(period)];
            return shown.text + u'\n' + tr("%1 percentile of in + out").arg(m_percentileName) +
                   u'\n' + RateLabel(*shown.rates);
        }
    }
    const Hit hit = HitAt(point);
    if (hit.period < 0 || hit.series < 0)
        return {};
    const Series& series = m_series[static_cast<std::size_t>(hit.series)];
    const Period& period = m_periods[static_cast<std::size_t>(hit.period)];
    const PeriodTotals* row = series.rows[static_cast<std::size_t>(hit.period)];
    if (row == nullptr)
        return {};
    QString text = period.text + u'\n';
    if (m_series.size() > 1)
        text += series.name + u'\n';
    text += hit.bar == 0 ? tr("In: %1").arg(BytesText(m_locale, row->inBytes))
                         : tr("Out: %1").arg(BytesText(m_locale, row->outBytes));
    // With several logs, the totals come from the period's combined row, not from the stacked
    // bars, whose shares clamp negatives to zero.
    if (m_series.size() > 1)
        text += u'\n' + (hit.bar == 0
                             ? tr("All logs in: %1").arg(BytesText(m_locale, period.sum->in))
                             : tr("All logs out: %1").arg(BytesText(m_locale, period.sum->out)));
    return text;
}

// Returning true after a tool-tip event keeps QWidget from showing its own tool tip; an empty text
// hides any tip still shown.
bool TSummaryChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = TextAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// Only a change of period, bar or series updates the tip and repaints, so moving within one
// segment does neither.
void TSummaryChart::mouseMoveEvent(QMouseEvent* event) {
    const Hit hit = HitAt(event->position().toPoint());
    if (hit.period != m_hover.period || hit.bar != m_hover.bar || hit.series != m_hover.series) {
        m_hover = hit;
        const QString text = TextAt(event->position().toPoint());
        // Follows the pointer from bar to bar without waiting for the tool tip's delay.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPosition().toPoint(), text, this);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TSummaryChart::leaveEvent(QEvent* event) {
    m_hover = {};
    update();
    QWidget::leaveEvent(event);
}

// Order matters: grid lines are drawn before the bars so the bars cover them, and the percentile
// lines and tags come last so they sit over the bars.
void TSummaryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_periods.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, tr("No periods to show"));
        return;
    }
    PaintLegend(painter);
    PaintAxes(painter);
    PaintBars(painter);
    PaintPercentile(painter);
}

// Draws the right-hand rate axis with the same tick walk that Layout measured, then each period's
// dashed line across its slot, less 2 pixels at each side.
void TSummaryChart::PaintPercentile(QPainter& painter) const {
    if (!m_hasRates)
        return;
    const QFontMetrics metrics = fontMetrics();
    const QColor colour = PercentileColour();
    // The rate axis at the right.
    painter.setPen(colour);
    for (double v = 0; v <= m_rateAxis.top + m_rateAxis.step / 2; v += m_rateAxis.step) {
        const int y = RateY(v * m_rateAxis.unit);
        painter.drawLine(m_plot.right(), y, m_plot.right() + 3, y);
        painter.drawText(QRect(m_plot.right() + 6, y - metrics.height() / 2,
                               width() - m_plot.right() - 6 - kMargin, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         m_locale.toString(v, 'f', m_rateAxis.decimals) + u' ' +
                             m_rateAxis.unitName);
    }
    painter.drawLine(m_plot.topRight(), m_plot.bottomRight());
    // Each period's line across its slot, with its figure above it where the slot has room.
    const double slot = SlotWidth();
    QPen pen(colour, 2, Qt::DashLine);
    for (std::size_t p = 0; p < m_periods.size(); ++p) {
        const PercentileRow* rates = m_periods[p].rates;
        if (rates == nullptr)
            continue;
        const int y = RateY(static_cast<double>(*rates->totalPercentile));
        const int left = static_cast<int>(m_plot.left() + slot * double(p)) + 2;
        const int right = static_cast<int>(m_plot.left() + slot * double(p + 1)) - 2;
        painter.setPen(pen);
        painter.drawLine(left, y, right, y);
        const QString label = RateLabel(*rates);
        const int labelWidth = metrics.horizontalAdvance(label) + 8;
        // A tag is drawn only where it fits between the line's ends; a narrow slot keeps the line
        // alone.
        if (labelWidth > right - left)
            continue;
        const int centre = (left + right) / 2;
        QRect box(centre - labelWidth / 2, y - metrics.height() - 5, labelWidth,
                  metrics.height() + 2);
        // A line near the plot's top would push its tag above the plot into the legend's space, so
        // the tag goes below the line instead.
        if (box.top() < m_plot.top())
            box.moveTop(y + 3); // below the line, where the line is at the top
        // A tag of its own over the bars it may cross.
        painter.fillRect(box, palette().color(QPalette::Base));
        painter.setPen(QPen(colour, 1));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, label);
    }
}

// A line item is drawn as a short dashed line like the chart's percentile line, the others as one
// filled square or, for a pair, two, with the text's baseline at ascent below the place's top.
void TSummaryChart::PaintLegend(QPainter& painter) const {
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::Text));
    for (const PlacedLegendItem& placed : m_legend) {
        const LegendItem& item = placed.item;
        const QRect& place = placed.place;
        const int swatchTop = place.top() + (metrics.height() - kSwatch) / 2;
        if (item.line) {
            const int y = place.top() + metrics.height() / 2;
            painter.setPen(QPen(item.in, 2, Qt::DashLine));
            painter.drawLine(place.left(), y, place.left() + SwatchWidth(item), y);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(
                QPoint(place.left() + SwatchWidth(item) + 4, place.top() + metrics.ascent()),
                item.text);
            continue;
        }
        painter.fillRect(place.left(), swatchTop, kSwatch, kSwatch, item.in);
        int textLeft = place.left() + kSwatch + 4;
        if (item.pair) {
            painter.fillRect(place.left() + kSwatch + 1, swatchTop, kSwatch, kSwatch, item.out);
            textLeft += kSwatch + 1;
        }
        painter.drawText(QPoint(textLeft, place.top() + metrics.ascent()), item.text);
    }
}

std::vector<std::pair<QString, QRect>> TSummaryChart::LegendPlaces() const {
    std::vector<std::pair<QString, QRect>> places;
    for (const PlacedLegendItem& placed : m_legend)
        places.emplace_back(placed.item.text, placed.place);
    return places;
}

// Draws a translucent grid line and a right-aligned label for every byte tick, then the base line,
// with a tick mark and a centred label for every m_labelStep-th period from the first on.
void TSummaryChart::PaintAxes(QPainter& painter) const {
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::Text);
    QColor grid = palette().color(QPalette::Mid);
    grid.setAlpha(90);
    for (double v = 0; v <= m_axis.top + m_axis.step / 2; v += m_axis.step) {
        const int y = Y(v * m_axis.unit);
        painter.setPen(grid);
        painter.drawLine(m_plot.left(), y, m_plot.right(), y);
        painter.setPen(text);
        const QString label = m_locale.toString(v, 'f', m_axis.decimals) + u' ' + m_axis.unitName;
        painter.drawText(
            QRect(kMargin, y - metrics.height() / 2, m_plot.left() - kMargin - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.setPen(text);
    painter.drawLine(m_plot.bottomLeft(), m_plot.bottomRight());
    const double slot = SlotWidth();
    for (std::size_t p = 0; p < m_periods.size(); p += static_cast<std::size_t>(m_labelStep)) {
        const int centre = static_cast<int>(m_plot.left() + slot * (double(p) + 0.5));
        const int textWidth = metrics.horizontalAdvance(m_periods[p].axisText);
        painter.drawLine(centre, m_plot.bottom(), centre, m_plot.bottom() + 3);
        painter.drawText(QPoint(centre - textWidth / 2, m_plot.bottom() + 4 + metrics.ascent()),
                         m_periods[p].axisText);
    }
}

// For each period and bar, stacks the series' segments from zero upward in series order, the same
// order HitAt walks.
void TSummaryChart::PaintBars(QPainter& painter) const {
    const int count = static_cast<int>(m_series.size());
    const double width = BarWidth();
    for (std::size_t p = 0; p < m_periods.size(); ++p) {
        for (int bar = 0; bar < 2; ++bar) {
            // Both edges are rounded, rather than the width, so the in bar's right edge and the
            // out bar's left edge, equal before rounding, round to the same pixel.
            const int left = static_cast<int>(std::lround(BarLeft(static_cast<int>(p), bar)));
            const int right =
                static_cast<int>(std::lround(BarLeft(static_cast<int>(p), bar) + width));
            const int barWidth = std::max(1, right - left);
            double below = 0;
            for (int s = 0; s < count; ++s) {
                const double bytes = ShareBytes(static_cast<std::size_t>(s), p, bar);
                const int bottom = Y(below);
                const int top = Y(below + bytes);
                below += bytes;
                // A segment under a pixel high is skipped, but below has already grown, so the
                // segments above it still start at their true height.
                if (top >= bottom)
                    continue; // below a pixel
                const int log = m_series[static_cast<std::size_t>(s)].colour;
                const QColor colour =
                    bar == 0 ? InColour(log, m_colourCount) : OutColour(log, m_colourCount);
                painter.fillRect(left, top, barWidth, bottom - top, colour);
                if (m_hover.period == static_cast<int>(p) && m_hover.bar == bar &&
                    m_hover.series == s) {
                    // The hover outline is drawn one pixel short on the right and bottom, so it
                    // stays inside the filled segment.
                    painter.setPen(QPen(palette().color(QPalette::Text), 1));
                    painter.drawRect(left, top, barWidth - 1, bottom - top - 1);
                }
            }
        }
    }
}

} // namespace rodozez
