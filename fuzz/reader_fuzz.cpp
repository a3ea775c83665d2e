// The reader on any bytes: it answers read or not VELK; a table it reads is
// sound, shows in a small window, and writes back to itself.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velk::fuzz::Harness h;
  if (!h.Read({reinterpret_cast<const char*>(data), size})) return 0;
  velk::LoadContext(h.s);
  h.CheckSound("read");
  h.Show();
  h.CheckSound("shown");
  h.CheckWritesBack("read");
  return 0;
}
