// The sale worked out at the station, and the files its writes are planned over. Working
// it out looks every line's part up, locks the parts found (in the order of their slots,
// after the customer, which the order's load locked) and reads them again under the
// lock, prices the lines, works out the figures and the totals, and finds the journal's
// accounts: everything that needs no shop-wide lock is done before it is taken.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "records/layout.h"
#include "records/write_plan.h"
#include "station/invoice_job.h"
#include "station/posting.h"
#include "station/station_context.h"

namespace till::station {

// Fills every field of the job's sale from the order, the shared state and the program
// data, with the lines looked up and priced; the parts found stay locked in
// job.part_locks, their records in `parts` as read under the lock.
void work_out_sale(StationContext& ctx, InvoiceJob& job,
                   std::map<int64_t, InventoryRecord>& parts);

// The sale's own records a station holds, as it holds them: written from these, not read
// again (no one else can have changed them).
struct OwnRecords {
  const CustomerRecord* customer = nullptr;  // the sale's customer (record above 1)
  int customer_record = 0;
  const std::map<int64_t, InventoryRecord>* parts = nullptr;
};

// The books of a sale over the station's open files: the overlays of `plan`, the serial
// and deposit files opened when first needed, and the sale's customer and parts either
// from `own` or locked without waiting and read.
class StationBooks final : public SaleBooks {
 public:
  StationBooks(StationContext& ctx, WritePlan& plan, OwnRecords own = {})
      : ctx_(ctx), plan_(plan), own_(own) {}

  WritePlan& plan() override { return plan_; }
  RecordFile& file(int n) override;
  RecordFile& serial_file() override;
  RecordFile& deposit_file(const std::string& name) override;
  CustomerRecord customer(int record) override;
  InventoryRecord part(int64_t slot) override;
  void remove_when_written(const std::string& name) override;
  RecordFile& open_file(int slot, const std::string& name, int file_number,
                        int record_length) override {
    return open_for_sale(slot, name, file_number, record_length);
  }
  DateTime now() override { return ctx_.clock.now(); }
  // A file the writes made (the first serial number, the first card deposit).
  bool made_a_file() const { return made_a_file_; }

 private:
  RecordFile& open_for_sale(int slot, const std::string& name, int file_number, int length);

  StationContext& ctx_;
  WritePlan& plan_;
  OwnRecords own_;
  bool made_a_file_ = false;
};

// The data files posting writes, by number, and their names in the data directory (0
// and nullptr for others).
const char* posted_file_name(int n);
int posted_file_number(std::string_view name);
// The station's open file n of those, opened in its slot when it is not yet (a sale a
// stopped station left is completed at start-up before the station opens its files).
RecordFile& posted_file(StationContext& ctx, int n);

}  // namespace till::station
