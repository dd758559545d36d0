// Printer and serial devices by their old names ("LPT1:", "COM1:9600,N,8,1,LF").
// TILL_LPT1..3 and TILL_COM1..4 map a device to a path (appended to; a device node or a
// serial line set up with termios) or to "|command" (the bytes go to its standard
// input). Unset: LPT1.PRN ... COM4.PRN in the working directory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace till {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Queues bytes; they are written in large pieces. Device errors: BasicError
  // 24/25/27/57/68/71 (printer not ready and the like).
  virtual void write(std::string_view bytes) = 0;
  // Sends everything queued.
  virtual void flush() = 0;
  // Sends everything queued and ends the output; for a command, waits for it and
  // reports its failure (BasicError 57). The destructor does the same but can only
  // log a failure, so close a device whose output matters.
  virtual void close() { flush(); }
};

// A sink that keeps the bytes in memory, for tests.
class MemorySink : public ByteSink {
 public:
  void write(std::string_view bytes) override { data.append(bytes); }
  void flush() override {}
  std::string data;
};

// Opens the device named the old way: "LPT1:", "LPT2:", "COM1:" optionally followed by
// serial settings ("9600,N,8,1,LF", "9600,N,8,1,RS,LF"). A name that is not a device is
// a file in the working directory (bad file name: 64).
std::unique_ptr<ByteSink> open_device(const std::string& old_name);

}  // namespace till
