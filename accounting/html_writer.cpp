// The web page behind the summary's printer interface. The page needs every row before it can
// scale its charts, so the rows are kept, as few as the periods asked for.
#include <utility>

#include "html_printer.h"

namespace rodozez {
namespace {

class HtmlWriter final : public SummaryWriter {
public:
    HtmlWriter(HtmlPageInfo info, HtmlPeriodText periodText)
        : m_info(std::move(info)), m_periodText(std::move(periodText)) {}

    void Begin(std::string&) override {}

    void Add(std::string&, const LogSummary& log) override {
        HtmlBill bill{log.title, {}};
        bill.rows.reserve(log.rows.size());
        // The percentiles, when asked for, come one per row in the same order.
        for (std::size_t i = 0; i < log.rows.size(); ++i)
            bill.rows.push_back(BillRowOf(
                log.log, log.rows[i], i < log.percentiles.size() ? &log.percentiles[i] : nullptr));
        m_bills.push_back(std::move(bill));
    }

    void End(std::string& out, const CombinedRows&) override {
        out += FormatHtmlPage(m_info, m_bills, m_periodText);
    }

private:
    HtmlPageInfo m_info;
    HtmlPeriodText m_periodText;
    std::vector<HtmlBill> m_bills;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeHtmlWriter(HtmlPageInfo info, HtmlPeriodText periodText) {
    return std::make_unique<HtmlWriter>(std::move(info), std::move(periodText));
}

} // namespace rodozez
