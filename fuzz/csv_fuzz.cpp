// The CSV import on any bytes: the first byte chooses the options (the number
// of fixed columns, a base or a table, the code page, the separator), the
// rest is the file. An import either refuses with a message or builds a
// table that is sound, shows in a small window and writes back to itself;
// its CSV export imports again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/csv_table.h"
#include "fuzz_support.h"

namespace {

velk::CsvImportOptions OptionsOf(std::uint8_t b) {
  velk::CsvImportOptions o;
  o.Fixed = 1 + (b & 3);
  o.Base = (b & 4) != 0;
  o.Cp1251 = (b & 8) != 0;
  o.Separator = (b & 16) != 0 ? ';' : ',';
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const velk::CsvImportOptions o = OptionsOf(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  velk::fuzz::Harness h;
  velk::CreateWindowRecord(h.s, 1);
  velk::okno2* const before = h.s.CurWin;
  std::string error;
  if (!velk::ImportCsvText(h.s, text, o, error)) {
    velk::fuzz::Check(!error.empty(), "a refused import says why");
    velk::fuzz::Check(h.s.CurWin == before && !before->FirstRow, "a refused import leaves the record empty");
    return 0;
  }
  velk::LoadContext(h.s);
  h.CheckSound("imported");
  h.Show();
  h.CheckSound("shown");
  h.CheckWritesBack("imported");

  // What the export writes, the import reads again.
  velk::CsvExportOptions e;
  e.Separator = o.Separator;
  const std::string again = velk::CsvTextOf(h.s, *h.s.CurWin, e);
  velk::fuzz::Harness h2;
  velk::CreateWindowRecord(h2.s, 1);
  velk::CsvImportOptions o2;
  o2.Fixed = 0;
  for (const velk::uzel* c = h.s.FirstCol; c && c->IsFixed(); c = c->Next) ++o2.Fixed;
  o2.Separator = o.Separator;
  std::string error2;
  if (!velk::ImportCsvText(h2.s, again, o2, error2)) velk::fuzz::Fail("export not imported again: " + error2);
  velk::LoadContext(h2.s);
  h2.CheckSound("imported again");
  return 0;
}
