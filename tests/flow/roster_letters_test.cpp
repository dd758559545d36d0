// Form letters end to end: the letter questions with the letterhead switch written back,
// one letter for Enter at the ending number, the Dear line, and envelopes.
#include <gtest/gtest.h>

#include "flow/roster_harness.h"

namespace till::roster_flow {
namespace {

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

const std::string kLetterStart = "\x1b&l0O\x1b&l2A\x1b(s1P\x1b(s0B\x1b(s1S";

class RosterLetters : public ::testing::Test {
 protected:
  void SetUp() {
    data.caller("LETTER01");
    std::vector<std::string> body(20, "");
    body[0] = "We are moving to a new warehouse.";
    data.letter("LETTER01", body);
    CustomerRecord second = customer("SECOND CO");
    second.contact_name = "J SMITH";
    data.customers({customer("FIRST CO"), second});
  }
  RosterData data;
};

// Spaces, order, starting and ending number, filter code, e-mail only, copies.
std::string dialog(const std::string& spaces, const std::string& last = "{Enter}") {
  return spaces + "{Enter}{Enter}" + last + "{Enter}{Enter}{Enter}";
}

TEST_F(RosterLetters, LetterheadPaperAndOneLetter) {
  RosterSettings s;
  s.letterhead = "7";
  data.settings(s);
  // The envelope question, the closing key, and Esc at the letter questions.
  const RunResult r = data.roster(dialog("{Enter}") + "N{Enter}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  EXPECT_EQ(r.state.caller_id, "DUM");
  const std::string out = data.printer();
  // Enter at the ending number: one letter, to customer 1001.
  EXPECT_EQ(count_of(out, kLetterStart), 1u);
  EXPECT_NE(out.find(kLetterStart + lines(2) + lines(7) + "\x1b(s0S\r\n"), std::string::npos);
  EXPECT_EQ(out.find("FAX#:"), std::string::npos);
  EXPECT_NE(out.find("       Dear JOHN:\r\n"), std::string::npos);
  EXPECT_NE(out.find("       We are moving to a new warehouse."), std::string::npos);
  EXPECT_NE(out.find(lines(18) + "\x1b(s0P\x1b(s17.5HLETTER01\x1b(s10H\n\f"), std::string::npos);
  EXPECT_EQ(out.find("SECOND CO"), std::string::npos);
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(24, 2, 18) == "LETTERHEAD (Yes) "; }));
}

TEST_F(RosterLetters, PlainPaperTwoLettersAndTheDearLine) {
  data.settings({});
  const RunResult r = data.roster(dialog("{Enter}", "1002{Enter}") + "NN{Enter}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  const std::string out = data.printer();
  EXPECT_EQ(count_of(out, kLetterStart), 2u);
  EXPECT_EQ(count_of(out, "TEST PARTS CO\r\n\x1b(s10H1 MAIN STREET SPRINGFIELD IL 62701 \r\n"), 2u);
  EXPECT_EQ(count_of(out, "Dear "), 1u);
}

// The envelope turns the printer to landscape; the next letter is portrait again.
TEST_F(RosterLetters, ALetterAfterAnEnvelopeIsPortrait) {
  data.settings({});
  data.roster(dialog("{Enter}", "1002{Enter}") + "YNN{Enter}{Esc}");
  const std::string out = data.printer();
  const size_t envelope = out.find("\x1b&l1O");
  ASSERT_NE(envelope, std::string::npos);
  const size_t next = out.find("\x1b(s10H\n\f", envelope);
  ASSERT_NE(next, std::string::npos);
  EXPECT_EQ(out.substr(next + 8, kLetterStart.size()), kLetterStart);
  EXPECT_EQ(count_of(out, "\x1b&l0O"), 2u);
}

TEST_F(RosterLetters, EnvelopePrintedTwice) {
  data.settings({});
  data.roster(dialog("{Enter}") + "YYN{Enter}{Esc}");
  const std::string out = data.printer();
  EXPECT_EQ(count_of(out, "\x1b(s1S\x1b&l1O\x1b&l81A\x1b*p400Y\r\n"), 2u);
  EXPECT_EQ(count_of(out, std::string(34, ' ') + "FIRST CO"), 2u);
}

// A letter run in alphabetic order reads the whole index and ends as every letter run
// does: " Printing Complete!" takes any key and the letter questions come back.
TEST_F(RosterLetters, AlphabeticRunEndsAsALetterRun) {
  data.settings({});
  // Spaces, alphabetic order without a name range, filter code, e-mail only, copies;
  // two envelope questions; any key at the end; Esc at the letter questions.
  const RunResult r = data.roster("{Enter}A{Enter}{Enter}{Enter}{Enter}NNx{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  const std::string out = data.printer();
  EXPECT_EQ(count_of(out, kLetterStart), 2u);
  EXPECT_LT(out.find("FIRST CO"), out.find("SECOND CO"));
  // The last three dumps: the run end, the letter questions again, the exit.
  ASSERT_GE(r.log.size(), 3u);
  EXPECT_EQ(r.log[r.log.size() - 3].cells(25, 25, 57), " Printing Complete! Press Escape ");
  EXPECT_EQ(r.log[r.log.size() - 2].cells(5, 28, 47), "Print Letter (Y/N) Y");
  EXPECT_FALSE(any_dump(r, [](const Dump& d) { return d.row(25).find("* * *") != std::string::npos; }));
}

TEST_F(RosterLetters, F1SwitchesTheLetterheadAndStoresIt) {
  struct Case {
    std::string stored, keys;
    char after;
  };
  const Case cases[] = {
      {"7", "{F1}{Esc}", '1'},
      {"7", "{F1}{F1}{Esc}", '7'},
      // A digit other than 1 and 7 shows "NO": F1 makes it 7, then 1.
      {"5", "{F1}{Esc}", '7'},
      {"5", "{F1}{F1}{Esc}", '1'},
  };
  for (const Case& c : cases) {
    RosterSettings s;
    s.letterhead = c.stored;
    data.settings(s);
    data.caller("LETTER01");  // each run hands on "DUM"
    const RunResult r = data.roster(c.keys);
    EXPECT_EQ(r.next_program, "PATRONS");
    EXPECT_EQ(data.program_data_byte(4, 38), c.after) << c.stored << " " << c.keys;
    EXPECT_EQ(r.screen.cells(6, 57, 57), std::string(1, c.after));
  }
}

TEST_F(RosterLetters, MissingLetterFileIsAnErrorAndCreatesNothing) {
  data.settings({});
  data.caller("LETTER99");
  const RunResult r = data.roster("{Enter}");
  EXPECT_EQ(r.next_program, "MAINHUB");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(2, 30, 43) == " 53 < ERROR > "; }));
  EXPECT_FALSE(fs::exists(data.dir / "LETTER99"));

  // "LETTE" is no letter caller: the report menu with its first question.
  data.caller("LETTE");
  const RunResult menu = data.roster("{Esc}");
  EXPECT_EQ(menu.next_program, "PATRONS");
  EXPECT_EQ(menu.log.at(0).cells(5, 28, 46), "Print Labels (Y/N) ");
}

}  // namespace
}  // namespace till::roster_flow
