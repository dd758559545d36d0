// The sale as a value: worked out once, its bytes in the side file give it back whole
// (never with the card number), and every copy and reprint prints the amounts it holds.
#include "station/sale.h"

#include <gtest/gtest.h>

#include "station/invoice_bytes_fixture.h"
#include "station/posting.h"

namespace till::station {
namespace {

using namespace testing;

TEST(SaleValue, ItsBytesGiveItBackWithoutTheCardNumber) {
  Sale sale;
  sale.order.lines = {stock_line("BOLT-10", "HEX BOLT", 2, 5), stock_line("SAW-1", "SAW", -1, 99)};
  sale.order.lines[1].serial_number = padded("SN123", 23);
  sale.order.header.tax = 0.6f;
  sale.order.header.name = padded("PAT", 28);
  sale.state = cash_state();
  sale.state.card_type = "VISA-CARD";
  sale.state.card_number = "4111111111111111";
  sale.facts = SaleFacts{"03-15-24", 4, false};
  sale.settings = PostingSettings{true, true, "DEPOSIT1.DAT", false, true};
  sale.journal = {{"1100", "GROSS SALE", 10.6f, 0}};
  sale.customer.company_name = "BAKER & SONS";
  sale.credit.credited_invoice_number = 7;
  sale.token = 0x1122334455667788ull;
  sale.card_charged = true;
  figure_sale(sale);
  sale.figures[0].slot = 40;
  sale.figures[0].history_code = {0x12, 0x34};

  const std::vector<uint8_t> bytes = encode_sale(sale);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("4111111111111111"), std::string::npos);
  const Sale back = decode_sale(bytes);
  EXPECT_EQ(encode_sale(back), bytes);
  EXPECT_EQ(back.state.card_number, "");
  EXPECT_EQ(back.state.card_type, "VISA-CARD");
  EXPECT_EQ(back.figures[0].slot, 40);
  EXPECT_EQ(back.figures[1].amount, sale.figures[1].amount);
  EXPECT_EQ(back.totals.total, sale.totals.total);
  EXPECT_EQ(back.customer.company_name, padded("BAKER & SONS", 28));
  // Cut short or run on, the bytes are no sale.
  for (const size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 1})
    EXPECT_THROW(decode_sale(std::span<const uint8_t>(bytes).subspan(0, cut)), std::invalid_argument);
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_THROW(decode_sale(longer), std::invalid_argument);
}

// A line with a negative price after a labour line: copy 1 counts it at quantity times
// the price as loaded, and prints that. A reprint, which once worked its sums out again
// with no labour counted, printed another amount and total than the books held; it prints
// the sale's own now.
TEST(SaleValue, AReprintPrintsTheAmountsTheBooksHold) {
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  OrderLine labor = stock_line("LABOR", "LABOR BRAKES", 1, 40);
  labor.labor_mark = -1;
  job.order.lines = {labor, stock_line("CREDIT", "OLD PART BACK", 1, -15)};
  CountingEffects fx;
  const std::string first = print_copies(job, c, cash_state(), fx)[0];
  EXPECT_EQ(job.totals.total, 25.0f);
  EXPECT_NE(first.find("TOTAL  " + std::string("       25.00")), std::string::npos);
  reset_for_reprint(job);
  std::vector<std::string> copies;
  for (int k = 1; k <= c.invoice_copies; ++k) {
    MemorySink sink;
    PrintStream out(sink);
    print_copy(out, job, k, c, fx);
    copies.push_back(sink.data);
  }
  EXPECT_EQ(copies[0], first);
}

}  // namespace
}  // namespace till::station
