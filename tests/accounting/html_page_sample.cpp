// Writes a web page of six months of a made-up bill to the file given, for the browser test
// and the screenshot script. The figures are the ones html_page_browser_test.sh expects.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "html_printer.h"

int main(int argc, char** argv) {
    using rodozez::BillPercentile;
    using rodozez::BillRow;
    // Exactly one argument, the output path, is needed; otherwise the usage goes to stderr with
    // exit status 2.
    if (argc != 2) {
        std::fputs("usage: html_page_sample OUT.html\n", stderr);
        return 2;
    }
    // 2^30 bytes.
    constexpr std::int64_t kGiB = 1LL << 30;
    const char* months[] = {"2026-01", "2026-02", "2026-03", "2026-04", "2026-05", "2026-06"};
    const std::int64_t in[] = {800 * kGiB,  1200 * kGiB, 400 * kGiB,
                               1600 * kGiB, 1000 * kGiB, 200 * kGiB};
    const std::int64_t out[] = {300 * kGiB, 600 * kGiB, 900 * kGiB,
                                100 * kGiB, 500 * kGiB, 50 * kGiB};
    std::vector<BillRow> rows;
    for (std::int64_t i = 0; i < 6; ++i) {
        // Each period is 2592000 s long, starting from 0; the last covers only 648000 s, a quarter
        // of its period.
        const std::int64_t start = i * 2'592'000;
        BillRow row{"router_2",  start,  start + 2'592'000,
                    in[i],       out[i], i == 5 ? 648'000 : 2'592'000,
                    std::nullopt};
        // Average bits per second times 1.5: 800 GiB gives 858993459200 × 8 ÷ 2592000 = 2651214 in
        // integer division, then 3976821.
        const std::int64_t inBps = in[i] * 8 / 2'592'000 * 3 / 2;
        const std::int64_t outBps = out[i] * 8 / 2'592'000 * 3 / 2;
        // The older months come from 2-hour rows, so their percentile has a bound above it.
        const bool coarse = i < 4;
        // Coarse months give each bound 10% above its percentile and a step of 7200 s; the others
        // give bounds equal to the percentile and 300 s.
        row.percentile = BillPercentile{8640,
                                        inBps,
                                        outBps,
                                        inBps + outBps,
                                        coarse ? inBps * 11 / 10 : inBps,
                                        coarse ? outBps * 11 / 10 : outBps,
                                        coarse ? (inBps + outBps) * 11 / 10 : inBps + outBps,
                                        coarse ? 7200 : 300};
        rows.push_back(row);
    }
    // The title holds <, & and double quotes so that the page shows its escaping.
    rodozez::HtmlPageInfo info{"Traffic of the <core> & \"edge\" routers",
                               "2026-01-01 to 2026-07-01",
                               "Europe/Berlin",
                               "2026-06-08 12:05",
                               "95",
                               300};
    // The label callback indexes months by start ÷ 2592000, so period i is labelled months[i].
    const std::string page = rodozez::FormatHtmlPage(
        info, {{"router_2 <uplink> & 'transit' \"A\"", rows}},
        [&](std::int64_t start, std::int64_t) { return std::string(months[start / 2'592'000]); });
    // Binary mode writes the bytes unchanged; a failed open, a short write or a failed close is
    // reported for the path and gives exit status 1.
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(page.data(), 1, page.size(), file) != page.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
