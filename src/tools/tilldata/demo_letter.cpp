// The demo's form letter: the letter file the main menu hands to the report program by
// its name, 20 lines of body text in 80-byte records (bytes 75-79 unused).
#include <array>

#include "basic/fields.h"
#include "tools/tilldata/demo.h"

namespace till::tilldata {

std::string demo_letter_file() {
  static constexpr std::array<const char*, 20> kBody = {
      "We are pleased to tell you that our new parts counter is now open",
      "six days a week, from 7:30 in the morning until 6 in the evening.",
      "",
      "To thank you for your business, every order placed at the counter",
      "before the end of next month earns a discount of five percent on",
      "parts and supplies. Just mention this letter to our counter staff.",
      "",
      "Our delivery van now serves your area twice a week. Orders called",
      "in by noon go out on the next delivery day at no extra charge.",
      "",
      "If your contact details or your shipping address have changed,",
      "please let us know, so that your invoices and statements reach the",
      "right person.",
      "",
      "We look forward to serving you.",
      "",
      "Sincerely,",
      "",
      "",
      "The Counter Team",
  };
  std::string file;
  for (const char* line : kBody) {
    std::array<uint8_t, kDemoLetterRecordLength> rec;
    rec.fill(' ');
    put_text(rec, 0, 75, line);
    file.append(rec.begin(), rec.end());
  }
  return file;
}

}  // namespace till::tilldata
