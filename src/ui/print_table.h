// The printer and PDF glue of the print command: every page of a table, cut
// and painted by the shell (shell/print_pages.h), goes to a printer or to a
// PDF file through Qt's print support.
#pragma once

#include <QPagedPaintDevice>
#include <QWidget>
#include <string>

#include "model/session.h"

namespace velk::ui {

// Paints every page of the table of `win` onto `device`; false when the
// device cannot be painted on. Nothing of the session changes.
bool PaintTablePages(Session& s, const okno2& win, QPagedPaintDevice& device);

// Writes the pages as a PDF file at `path` (A4, landscape when the table is
// wider than a portrait page); the file is replaced only when the PDF is
// complete. False with the reason in `error` (UTF-8).
bool WriteTablePdf(Session& s, const okno2& win, const std::string& path, std::string& error);

// The print command: the print preview, whose print button opens the
// desktop's print dialog.
void PrintTableWithPreview(Session& s, const okno2& win, QWidget* parent);

}  // namespace velk::ui
