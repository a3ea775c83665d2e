#include "shell/recovery_offer.h"

#include <ctime>


namespace velk::shell {

namespace {

bool IsTableWindow(const okno2& w) { return w.Handle > 0 && w.FirstRow && w.Name.rfind("Wnd", 0) == 0; }

std::string LocalTime(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

}  // namespace

void RecoveryTurn(Session& s, RecoveryWriter& writer, RecoveryState& state, std::int64_t now) {
  if (!writer.Active()) return;
  for (okno2* w = s.FirstWin; w; w = w->NextWin) {
    if (!IsTableWindow(*w)) continue;
    const int h = w->Handle;
    if (w->Modified) {
      if (state.Written.count(h) && !state.Changed.count(h)) continue;
      const auto it = s.Shell.Windows.find(h);
      writer.Write(h, CaptureTable(*w), it != s.Shell.Windows.end() ? it->second.Caption : std::string(), now);
      state.Written.insert(h);
      state.Changed.erase(h);
    } else if (state.Written.count(h)) {
      writer.Remove(h);
      state.Written.erase(h);
      state.Changed.erase(h);
    }
  }
}

void RecoveryWindowClosed(RecoveryWriter& writer, RecoveryState& state, int handle) {
  state.Changed.erase(handle);
  if (state.Written.erase(handle)) writer.Remove(handle);
}

std::string RecoveryQuestion(const std::vector<RecoveryCopy>& copies) {
  std::string text = std::string(kRecoveryFound) + ":\n";
  for (const RecoveryCopy& c : copies) {
    const std::string name = c.FileName.empty() ? c.Caption : c.FileName;
    text += "  " + name + "  (" + LocalTime(c.Time) + ")\n";
  }
  return text + kRecoveryAsk;
}

}  // namespace velk::shell
