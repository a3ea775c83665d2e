// Helpers of the VELK reader and writer tests: a readable dump of a whole
// record, and file texts written from lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "model/cp1251.h"
#include "model/records.h"
#include "support/tables.h"

namespace velk::test {

// cp1251 form of UTF-8 test text.
inline std::string Cp(const std::string& utf8) {
  std::string out;
  if (!Utf8ToCp1251(utf8, out)) throw std::invalid_argument("not cp1251: " + utf8);
  return out;
}

// Every field of a record that a file carries or the reader derives, with the
// row and column lists, as UTF-8 text (borders shown as '|'). FileName is left
// out; tests compare it apart.
inline std::string Dump(const okno2& w) {
  std::ostringstream o;
  o << "Name=" << Cp1251ToUtf8(w.Name) << " NewFlag=" << int{w.NewFlag} << " LevelLock=" << int{w.LevelLock}
    << " Kind=" << int{w.Kind} << " ScrollX=" << w.ScrollX << " CurLineNo=" << w.CurLineNo
    << " CursorX=" << w.CursorX << " TabNo=" << w.TabNo << " ScrollY=" << w.ScrollY << " R=" << int{w.Reserved1}
    << "," << int{w.Reserved2} << "," << int{w.Reserved3} << " Left=" << w.Left << " Top=" << w.Top
    << " View=" << w.ViewCols << "x" << w.ViewRows << "\n";
  int i = 0;
  for (const uzel* c = w.FirstCol; c; c = c->Next, ++i)
    o << "col " << c->StartPos << ".." << c->EndPos << " Seq=" << c->Seq << " Kind=" << int{c->Kind}
      << " LineNo=" << c->LineNo() << (c == w.CurCol ? " current" : "") << "\n";
  for (const uzel* r = w.FirstRow; r; r = r->Next)
    o << "row " << int{r->Reserved} << "," << r->StartPos << "," << r->EndPos << "," << r->Seq << ","
      << r->NodePos << "," << int{static_cast<unsigned char>(r->Kind)} << "," << r->HeadNo << "," << r->LineNo()
      << " " << Cp1251ToUtf8(Readable(r->Text)) << (r == w.CurRow ? " current" : "") << "\n";
  if (w.AddrLines) {
    o << "adrt " << w.AddrLines->size() << "\n";
    for (const std::string& a : *w.AddrLines) o << "  " << Cp1251ToUtf8(a) << "\n";
  } else {
    o << "no adrt\n";
  }
  return o.str();
}

// A file text: every line followed by CR LF.
inline std::string FileText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace velk::test
