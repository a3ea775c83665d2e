// A large table for the benchmarks of finding, undoing and recovery copies.
#pragma once

#include <string>

#include "model/nodes.h"
#include "model/registry.h"
#include "model/session.h"
#include "platform/platform.h"

namespace velk::bench {

// One header line and `rows` body rows in columns of 10, 12, 10, 10 and 12
// characters, with Latin and Cyrillic text.
struct BigTable {
  platform::HeadlessPlatform platform;
  Session s{platform};
  okno2* w = nullptr;

  explicit BigTable(int rows) {
    ResetRegistry(s);
    CreateWindowRecord(s, 1);
    w = s.CurWin;
    const int borders[] = {1, 12, 25, 36, 47, 60};
    auto line = [&](const std::string* cells) {
      std::string t(60, ' ');
      for (int b : borders) t[static_cast<std::size_t>(b - 1)] = kBorder;
      for (int c = 0; c < 5; ++c) t.replace(static_cast<std::size_t>(borders[c]), cells[c].size(), cells[c]);
      return t;
    };
    auto append = [&](uzel* n) {
      n->Prev = w->LastRow;
      if (w->LastRow) w->LastRow->Next = n;
      else w->FirstRow = n;
      w->LastRow = n;
    };
    const std::string head[] = {"Code", "Name", "Qty", "Price", "Note"};
    auto* h = new uzel;
    h->HeadNo = 1;
    h->SetLineNo(1);
    h->NodePos = borders[1];
    h->Text = line(head);
    append(h);
    // "\xcc\xee\xeb\xee\xea\xee" is a Cyrillic word in cp1251.
    for (int i = 0; i < rows; ++i) {
      const std::string cells[] = {"K" + std::to_string(i), "\xcc\xee\xeb\xee\xea\xee" + std::to_string(i % 977),
                                   std::to_string(i % 97), std::to_string(i % 1000) + ",50", "note"};
      auto* r = new uzel;
      r->SetLineNo(3 + 2 * i);
      r->NodePos = 1;
      r->Text = line(cells);
      append(r);
    }
    for (int k = 1; k < 6; ++k) {
      auto* c = new uzel;
      c->StartPos = borders[k - 1];
      c->EndPos = borders[k];
      c->Seq = k == 1 ? 1 : 0;
      c->Prev = w->LastCol;
      if (w->LastCol) w->LastCol->Next = c;
      else w->FirstCol = c;
      w->LastCol = c;
    }
    RenumberIndexFrom(w->FirstRow);  // as the reader leaves them
    RenumberIndexFrom(w->FirstCol);
    w->CurRow = w->FirstRow;
    w->CurCol = w->FirstCol;
  }
};


}  // namespace velk::bench
