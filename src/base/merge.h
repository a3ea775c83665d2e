// Merging the changed records of the base window into the stored-base sheet
// "TCTB", which holds the whole base as it is on disk. A record is known by
// its key path (the values of the key columns, the fixed columns that are not
// computed, from the root column down); records are kept in ascending key
// order at every level. A key changed in the window is traced through the
// column notes (the key before the change) and moves its node with all its
// rows. The key look-ups are built once per merge.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// The message of a window column the stored base lacks (UTF-8), followed by
// the column's name.
inline constexpr const char* kStoredBaseLacksColumn = "  В хранимой базе нет колонки  ";

// One key value as it orders: numbers by value, dates by moment (a missing
// date first), texts upper-cased in byte order; a number or date that does not
// read orders after the ones that do, as text.
struct KeyPart {
  int cls = 0;
  double num = 0;
  std::string text;
  friend bool operator<(const KeyPart& a, const KeyPart& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.num != b.num) return a.num < b.num;
    return a.text < b.text;
  }
  friend bool operator==(const KeyPart& a, const KeyPart& b) { return !(a < b) && !(b < a); }
};
KeyPart MakeKeyPart(Session& s, char kind, const std::string& text);

using KeyPath = std::vector<KeyPart>;

// A record of the stored base: its key texts (one per key column, as typed)
// and its lines (the cells of every column; a record of several lines keeps
// them in order).
struct StoredRecord {
  std::vector<std::string> keys;
  std::vector<std::vector<std::string>> lines;
};

// The records of a stored-base sheet, ordered by key path.
class StoredRecords {
 public:
  // Reads the records of `sheet` (its context loaded). The formulas of the
  // computed columns are taken from the first record.
  void Load(Session& s, okno2* sheet);
  // Lays the records out as the rows of `sheet` (its context loaded), in key
  // order, the formulas in the first record, computed columns blank below
  // it; columns widen where a text needs it.
  void Store(Session& s, okno2* sheet) const;

  std::vector<uzel*> columns;        // of the sheet, in order
  std::vector<std::string> names;    // their names, upper-cased
  std::vector<int> keyColumns;       // indices into columns
  std::vector<bool> computed;        // per column
  std::vector<std::string> formulas;  // per column: the first record's formula
  std::map<KeyPath, StoredRecord> records;

  int ColumnNamed(const std::string& upperName) const;
  KeyPath PathOf(Session& s, const std::vector<std::string>& keys, std::size_t count) const;
};

// What a merge did, or why it stopped.
struct MergeReport {
  int inserted = 0;
  int updated = 0;
  std::string fault;          // UTF-8, the message shown; empty when merged
  uzel* faultRow = nullptr;   // the window row concerned
  // A formula of the window's first record is in error (the formula check
  // has shown its message): the column concerned.
  bool formulaError = false;
  uzel* faultCol = nullptr;
};

// Applies the changed rows of the current base window (context loaded) to
// "TCTB" (read from CurPath when missing): rows marked inserted go in at
// their key order (or update the record whose key path they have), edited
// rows have their keys traced through the notes and their cells copied. Every
// key change is checked before anything changes: an old key not found, a new
// key another record has, a row whose record is missing, a window column the
// stored base lacks, a formula in error stop with code -1 (-77 for the
// column), the message shown, the stored sheet and the window as they were.
// code 0: the stored sheet is current and holds the merged base; the window's
// marks and notes are left for the save to clear once the base is written.
void MergeIntoStoredBase(Session& s, int& code, MergeReport* report = nullptr);

// Merges the records of the table `edits` into the stored base `stored`
// (both read from files), as a general input merges records typed as new
// records into a base window that shows none of the stored ones. The first
// body row of `edits` names columns of the base (every key column, any
// others); each further row is a record, typed as a tree: a key cell left
// empty belongs to the node above. A record whose key path exists has its
// filled cells copied over; a new one goes in at its key order. Numbers are
// rewritten in money form, the last column ("DTNow") of every record touched
// gets today's date, the formulas of the first record stay. Refused with the
// message shown (and -1 returned, nothing changed): a column the base lacks
// or a key column the table lacks, a number or date that does not read, a
// root key left empty, two records with the same key path. 0: `stored` holds
// the merged base, current with its context loaded.
int MergeTableIntoBase(Session& s, okno2* stored, okno2* edits, MergeReport& report);

// Clears the save marks of the base window (context loaded): EditMark and
// InsertPos of every body row, the notes of every column, the formula marks.
void ClearSaveMarks(Session& s);

}  // namespace velk
