// The stand-ins for the suite's other programs, run headless one step of the chain at a
// time: where each goes next and what it hands back to the station.
#include <gtest/gtest.h>

#include "flow/station_harness.h"
#include "foundation/customer.h"

namespace till::station_flow {
namespace {

// Runs the programs around the station one at a time and checks where each goes next and which
// caller, customer record and return program it hands over. The fixture builds a customer file and
// its alphabetic index, which must agree: an index entry pairs a name with that customer's record.
// A test sets the state member and calls run, which writes it to the data directory before the
// program starts. Tests that follow a chain call data.run instead, so that each program finds what
// the one before left.
class StandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    data.program_data(ProgramData{});
    // Customers 1001-1003 and the alphabetic index over their names.
    auto customers = data.file_system->open_records((data.dir / "I-CUST.DAT").string(), 512);
    // Customer i goes to record i + 2, as record 1 is the header: SMITH HARDWARE is 1001 in record
    // 2, ACME TOOLS 1002 in record 3, SMYTHE & SONS 1003 in record 4.
    const char* names[] = {"SMITH HARDWARE", "ACME TOOLS", "SMYTHE & SONS"};
    std::array<uint8_t, 512> rec{};
    for (int i = 0; i < 3; ++i) {
      CustomerRecord c;
      c.raw.fill(' ');
      c.company_name = names[i];
      encode_customer(c, rec);
      customers->write(i + 2, rec);
    }
    data.customer_file_end(5);
    auto index = data.file_system->open_records((data.dir / "A-CUST.DAT").string(), 32);
    std::array<uint8_t, 32> entry{};
    // The bound is the index record of the last entry: three names stand in records 2 to 4.
    encode_alphabetic_bound(4, entry);
    index->write(1, entry);
    const IndexEntry sorted[] = {{"ACME TOOLS", 3}, {"SMITH HARDWARE", 2}, {"SMYTHE & SONS", 4}};
    for (int i = 0; i < 3; ++i) {
      encode_alphabetic_entry(sorted[i], entry);
      index->write(i + 2, entry);
    }
    state.station_id = "1";
  }
  // Writes the member over whatever the program before handed on, so two calls in one test both
  // start from the same state.
  RunResult run(const std::string& program, const std::string& keys) {
    data.state(state);
    return data.run(program, keys);
  }
  DataSet data;
  SharedState state;
};

TEST_F(StandIns, MainMenuStartsTheProgramsOfTheSuite) {
  struct Case {
    const char* key;
    const char* program;
    const char* caller;
  } cases[] = {
      {"1", "TILLMAIN", "NONE"}, {"2", "ROSTER", "NONE"},     {"3", "ROSTER", "STATE"},
      {"4", "ROSTER", "553"},    {"5", "ROSTER", "LETTER01"},
  };
  // Blank, so that the menu has to supply the station number itself; the fixture's "1" would hide
  // a missing one.
  state.station_id = "";
  for (const Case& c : cases) {
    RunResult r = run("mainhub", c.key);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.next_program, c.program) << c.key;
    EXPECT_EQ(r.state.caller_id, c.caller) << c.key;
    EXPECT_EQ(r.state.station_id, "1");  // a fresh suite works as station 1
  }
  // The x is no choice and leaves the menu waiting; Q then ends the chain, with status 0 and no
  // next program.
  RunResult r = run("mainhub", "xQ");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.next_program, "");
}

TEST_F(StandIns, NameLookUpHandsTheChosenCustomerBack) {
  state.caller_id = "ATILLMAIN";
  // Small letters find both names starting with SM, and the 2 picks by place in that list, not in
  // the index: SMYTHE & SONS, record 4. The caller stays ATILLMAIN, by which the station knows the
  // return.
  RunResult r = run("turnstil", "sm{Enter}2");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.caller_id, "ATILLMAIN");
  EXPECT_EQ(r.state.customer_record, 4);
  EXPECT_SCREEN_TEXT(r.screen, 8, 6, "1  1001  SMITH HARDWARE");
  EXPECT_SCREEN_TEXT(r.screen, 9, 6, "2  1003  SMYTHE & SONS");

  // Esc: back without a customer.
  r = run("turnstil", "{Esc}");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.caller_id, "ATILLMAIN");
  EXPECT_EQ(r.state.customer_record, 0);
}

TEST_F(StandIns, StationLookUpRoundTrip) {
  // The station asks for a look-up, the look-up hands a customer back, and the station
  // passes it on to order entry: three programs, one shared-state file.
  data.state(state);
  RunResult r = data.run("tillmain", "A");
  ASSERT_EQ(r.next_program, "TURNSTIL");
  // Only one name starts with ACM, so choice 1 is ACME TOOLS, record 3, which must come through
  // the station unchanged to order entry.
  r = data.run("turnstil", "ACM{Enter}1");
  ASSERT_EQ(r.next_program, "TILLMAIN");
  r = data.run("tillmain", "");
  EXPECT_EQ(r.next_program, "COUNTER");
  EXPECT_EQ(r.state.caller_id, "4100A");
  EXPECT_EQ(r.state.customer_record, 3);
  r = data.run("counter", "{Esc}");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.text_at(7, 6, "Customer 1002 (record 3): ACME TOOLS") ==
           "Customer 1002 (record 3): ACME TOOLS";
  }));
}

TEST_F(StandIns, HeldOrdersAreNotKept) {
  state.caller_id = "HOLD";
  RunResult r = run("turnstil", "x");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.caller_id, "NONE");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.text_at(8, 6, "Held orders are not kept in this installation.") ==
           "Held orders are not kept in this installation.";
  }));
}

TEST_F(StandIns, OrderEntryShowsWhatItWasHanded) {
  state.caller_id = "CASH";
  // This is what the station hands on for a bare Enter, 0 - 999: a cash sale without a customer.
  state.customer_record = -999;
  RunResult r = run("counter", "{Esc}");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.caller_id, "NONE");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.text_at(5, 6, "Started with caller identifier \"CASH\".") ==
               "Started with caller identifier \"CASH\"." &&
           d.text_at(7, 6, "No customer was handed over (record -999).") ==
               "No customer was handed over (record -999).";
  }));

  // WICKET can ask the station for a credit memo and take control back afterwards.
  state.return_program = "WICKET";
  r = run("wicket", "c");
  EXPECT_EQ(r.state.caller_id, "TURNPIKE");
  EXPECT_EQ(r.state.return_program, "WICKET");
  // Starts again from CASH and WICKET, not from what the c handed on. Going back to the station
  // must clear both, or the next customer number would lead to WICKET again.
  r = run("wicket", "x");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.caller_id, "NONE");
  EXPECT_EQ(r.state.return_program, "");
}

TEST_F(StandIns, MaintenanceProgramsGoBack) {
  state.caller_id = "COUNTER";
  // The caller is reset on the way back, so the station does not find the old COUNTER in its
  // state.
  for (const char* program : {"stockrm", "pending", "archive"}) {
    RunResult r = run(program, "x");
    EXPECT_EQ(r.next_program, "TILLMAIN") << program;
    EXPECT_EQ(r.state.caller_id, "NONE") << program;
  }
  struct Case {
    const char* keys;
    const char* program;
  } cases[] = {{"r", "ROSTER"}, {"s", "TILLMAIN"}, {"m", "MAINHUB"}, {"x{Esc}", "MAINHUB"}};
  // In the last case the x is ignored and only the Esc leaves, for the main menu as m does.
  for (const Case& c : cases) EXPECT_EQ(run("patrons", c.keys).next_program, c.program);
}

}  // namespace
}  // namespace till::station_flow
