#pragma once
// The summary as a bar chart drawn with QPainter: for each period a bar of incoming and one of
// outgoing bytes, side by side; with several logs each bar is a stack of the logs' shares, one
// shade per log, named in the legend. With a percentile and one log (or one bill), each period
// also gets its percentile of in + out as a dashed line across it, on a rate axis at the right.
// The figure under the pointer shows as a tool tip.

#include <QColor>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "summary_job.h"

namespace rodozez {

struct LegendItem {
    QColor in;
    QColor out;
    bool pair; // a log's two shades; otherwise one colour
    QString text;
    bool line = false; // a dashed line in `in`, not a swatch
};

// The byte axis: ticks at round numbers of one 1024-based unit, from 0 up to `top`.
struct ByteAxis {
    double unit = 1;  // bytes per unit: 1, 1024, 1024^2, ...
    QString unitName; // "B", "KiB", "MiB", ...
    double step = 1;  // between ticks, in units: 1, 2 or 5 times a power of ten
    double top = 1;   // the axis's end, in units: a whole number of steps
    int decimals = 0; // for the ticks' labels
};
// The axis for bars up to `largest` bytes, with at most about `ticks` steps.
ByteAxis ByteAxisFor(double largest, int ticks);
// The same for rates up to `largest` bits per second, in 1000-based units as links are quoted:
// "bit/s", "kbit/s", "Mbit/s", ...
ByteAxis RateAxisFor(double largest, int ticks);

class TSummaryChart : public QWidget {
    Q_OBJECT

public:
    explicit TSummaryChart(QWidget* parent = nullptr);

    // Draws `outcome`'s periods, with dates and numbers in the locale of the moment.
    void SetOutcome(std::shared_ptr<const SummaryOutcome> outcome);

    // What the tool tip says with the pointer at `point`: the period, the log (with several)
    // and the figure of the bar or stacked share under it; empty away from the bars.
    QString TextAt(QPoint point) const;

    // What the chart shows, in words, for those who do not see it: its accessible description.
    QString Description() const;

    // The legend's items, "In", "Out" and with several logs each log's name, and where each
    // is drawn.
    std::vector<std::pair<QString, QRect>> LegendPlaces() const;

    // Where the bars stand, between the axes.
    QRect PlotArea() const noexcept { return m_plot; }

    // The percentile line's height over period `period`, in pixels from the top; -1 where none
    // is drawn.
    int PercentileLineY(int period) const;
    // The label of that line: "95th: 411.4 Mbit/s, at most 669.8"; empty where none is drawn.
    QString PercentileLabel(int period) const;

    // The colour of the percentile line.
    static QColor PercentileColour();

    // The colours of a log's incoming and outgoing bars, for the `index`th of `count` logs.
    static QColor InColour(int index, int count);
    static QColor OutColour(int index, int count);

    QSize sizeHint() const override { return {640, 260}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Period {
        std::int64_t start;
        std::int64_t end;
        QString text;     // in full, for the tool tip
        QString axisText; // short, under the bars
        double inStack;   // the bars' heights in bytes
        double outStack;
        const CombinedRow* sum;     // all logs' sum for the period, from the outcome
        const PercentileRow* rates; // the one log's or bill's figures; none without a line
    };
    struct Series {
        QString name;
        std::vector<const PeriodTotals*> rows; // by period; none where the log has no row
        int colour; // the log's place among those opened, failed ones included
    };
    // Where the pointer is: a period, its in (0) or out (1) bar, and a log's share (-1: none).
    struct Hit {
        int period = -1;
        int bar = -1;
        int series = -1;
    };

    void Layout();
    // The bytes of the `series`th log's share of a bar (0: in, 1: out) of `period`; 0 where it
    // has no such period or a negative figure.
    double ShareBytes(std::size_t series, std::size_t period, int bar) const;
    Hit HitAt(QPoint point) const;
    // The width the plot gives each period.
    double SlotWidth() const;
    double BarLeft(int period, int bar) const;
    double BarWidth() const;
    int Y(double bytes) const;
    int RateY(double bitsPerSecond) const;
    QString RateLabel(const PercentileRow& rates) const;
    void PaintPercentile(QPainter& painter) const;
    void PaintLegend(QPainter& painter) const;
    void PaintAxes(QPainter& painter) const;
    void PaintBars(QPainter& painter) const;

    std::shared_ptr<const SummaryOutcome> m_outcome;
    QLocale m_locale;
    std::vector<Period> m_periods;
    std::vector<Series> m_series;
    struct PlacedLegendItem {
        LegendItem item;
        QRect place;
    };
    std::vector<PlacedLegendItem> m_legend; // laid out by Layout()
    int m_colourCount = 0; // the logs opened: each keeps its colour when another fails
    ByteAxis m_axis;
    ByteAxis m_rateAxis;
    bool m_hasRates = false;
    QString m_percentileName; // "95th"
    QRect m_plot;             // where the bars stand
    int m_legendLines = 0;    // laid out by Layout()
    int m_labelStep = 1;      // every how many periods an axis label is written
    Hit m_hover;
};

} // namespace rodozez
