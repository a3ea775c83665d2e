// The reader, the calculation and the writer: whatever a table holds, the
// calculation ends, leaves a sound table, and the table writes back.
#include <cstddef>
#include <cstdint>

#include "calc/table_calc.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velk::fuzz::Harness h;
  if (!h.Read({reinterpret_cast<const char*>(data), size})) return 0;
  h.Show();
  int result = -1;
  velk::RunTable(h.s, result);
  velk::fuzz::Check(result == 0, "calculation result");
  velk::StoreContext(h.s);
  velk::LoadContext(h.s);
  h.CheckSound("calculated");
  h.Paint();
  h.CheckWritesBack("calculated");
  return 0;
}
