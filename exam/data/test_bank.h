#pragma once
// Tests of the program run in a scratch folder that holds a copy of the
// shipped tables (bank, current exam set, user set), made the working
// directory as the start window makes the program's folder.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/table.h"
#include "exam/data/question_tables.h"
#include "testing/bank_copy.h"

namespace marvessa::testing {

// The shipped tables beside the test programs, copied; the folder as the
// standard library's string that the tests build their paths with.
class TBankFolder : public TBankCopy {
 public:
  TBankFolder() : TBankCopy(MARVESSA_RUNTIME_DIR) {}
  std::string Path() const { return TBankCopy::Path().toStdString(); }
};

// How often each value of an integer field occurs in the records that a
// filter lets through (an empty filter: all records).
inline std::map<int, int> FieldCounts(isam::TIsamTable& table, const char* field, const std::string& filter = {}) {
  const bool wasOpen = table.Active();
  if (!wasOpen) table.Open();
  table.SetFilter(filter);
  table.SetFiltered(!filter.empty());
  std::map<int, int> counts;
  for (table.MoveFirst(); !table.IsTableEmpty() && !table.AtEnd(); table.MoveNext())
    ++counts[table.FieldNamed(field).IntegerValue()];
  if (!wasOpen) table.Close();
  return counts;
}

}  // namespace marvessa::testing
