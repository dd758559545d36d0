// Printer and serial devices by their port names ("LPT1:", "COM1:9600,N,8,1,LF", as the
// program data file names them), and the print jobs delivered to them. TILL_LPT1..3
// and TILL_COM1..4 map a port to a path (appended to: a file, a device node, or a
// serial line set up with termios) or to "|command" (started for each job, reading the
// job on its standard input). Unset: LPT1.PRN ... COM4.PRN in the working directory.
// TILL_PRINTER_TIMEOUT: the seconds a printer may take no byte of a job before the job
// is given up.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace till {

// Where print statements put their bytes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// A sink that keeps the bytes in memory: a print job while it is built, and tests. Its
// room is reserved ahead in large steps (a report of every customer is megabytes): room
// not yet written costs no memory, and the bytes are not copied over and over as a
// string that doubles would copy them.
class MemorySink : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    if (bytes.size() > data.capacity() - data.size()) make_room(bytes.size());
    data.append(bytes);
  }
  std::string data;

 private:
  void make_room(size_t more);
};

// One of the suite's ports: "LPT1" to "LPT3" and "COM1" to "COM4", in either case, with
// or without the colon; what follows the colon (or blanks) are a serial port's line
// settings ("9600,N,8,1,LF").
struct PortName {
  std::string base;  // "LPT1", "COM3"
  bool serial = false;
  std::string settings;
};
// The port a stored name means (trailing blanks dropped); nullopt when it is none.
std::optional<PortName> parse_port_name(std::string_view name);
// The list of the ports, for messages: "LPT1: to LPT3:, COM1: to COM4:".
std::string_view port_names_text();
// A count of bytes as the operator reads it: "8,904".
std::string count_text(size_t n);

// One print job: its bytes, and how many of them a file or device node has taken.
struct PrintJob {
  std::string bytes;
  size_t delivered = 0;
};

// How a delivery stands: how long since the device last took a byte (the time the
// limit is counted against), the limit, and how long the delivery has lasted so far.
struct JobWait {
  std::chrono::milliseconds waited{0};
  std::chrono::milliseconds limit{0};
  std::chrono::milliseconds lasted{0};
};
using WaitNotice = std::function<void(const JobWait&)>;

// The printer seam of both programs.
class Printers {
 public:
  virtual ~Printers() = default;

  // What a port leads to, in a few words for the operator and the log ("LPT1: |lp -d
  // laser -o raw", "LPT2: LPT2.PRN").
  virtual std::string describe(const std::string& old_name) const = 0;

  // Whether a printout may reach the port in pieces while it is built: true for a file
  // or a device node, which takes each piece where the last one ended, so that the
  // pieces print as the one printout they make; false for a command, which is started for
  // each job and must get a printout as one job (a spooler makes a print job of every
  // one), and for a name that is none of the ports.
  virtual bool takes_pieces(const std::string& old_name) const = 0;

  // Delivers one whole job and returns only once the printer has taken every byte of
  // it. A command: started for the job, it has read every byte (the program sees its
  // pipe empty when it ends, see device.cpp) and ended with status 0. A file or device
  // node: written to the end, every byte handed to the system and none held back here.
  // What a command does with the bytes it has read is its own: one that throws them
  // away has printed. A file or device node goes on from job.delivered, which follows
  // what it has taken, so that after a failure the next delivery neither repeats nor
  // drops a byte; a command always gets the whole job, a new printout.
  //
  // The time limit counts the time without a byte taken, never the job's length: a slow
  // printer that keeps taking bytes is waited for however long the job takes, and once
  // the job is taken a command has the limit to end. While the delivery lasts `notice`
  // is called about every 200 ms. Failures are BasicErrors with a note for the operator
  // (what the command said last on its standard error, or what went wrong): 24 when
  // the device takes nothing for the time limit; 25 when a command fails, is killed,
  // ends before it has read the whole job or cannot be waited for, or a device or file
  // refuses the bytes; 68 when the name is none of the ports, its settings are wrong,
  // the command cannot be started or found, or the path cannot be opened. A command
  // given up (at each failure, or when `notice` throws) has been stopped with every
  // process it started, and they have ended, before deliver throws: nothing given up
  // reaches the printer after the failure is said.
  virtual void deliver(const std::string& old_name, PrintJob& job, const WaitNotice& notice) = 0;
};

// The ports as the environment maps them, with the time limit of TILL_PRINTER_TIMEOUT
// (seconds from 1 to 86400, fractions allowed; default 30). Any other value throws
// std::runtime_error naming the setting.
std::unique_ptr<Printers> make_printers_from_environment();

// The same with a given time limit (tests).
std::unique_ptr<Printers> make_environment_printers(std::chrono::milliseconds limit);

inline constexpr std::chrono::milliseconds kDefaultPrinterTimeout{30000};

}  // namespace till
