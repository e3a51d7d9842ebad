// The sheet settings (SheetTemplate, section "PlotlattEinsteller" of the
// application profile) from which new plot sheets take their paper, frame,
// text line, printer and title-block choices: loading, applying to a sheet
// and freeing. Every user loads a cleared record, uses it and frees it; the
// holder SheetSettings does the three in its lifetime. Prefix plot_.
#pragma once

#include "model/settings_records.h"

struct Document;

// Fills a cleared record from the current profile (the coded defaults
// unless a profile stores other values).
void plot_sheet_settings_load(Document* doc, SheetTemplate* settings);
// Frees the printer block and clears the record.
void plot_sheet_settings_free(SheetTemplate* settings);
// Applies the record to sheet row: the name (when `with_name` is 1), the
// size, the offsets (the printer margins with a printer block, else the
// paper margin on all sides), printer and paper, text line, switches and
// frame pens. Row 0 and rows out of range change nothing.
void plot_apply_sheet_settings(Document* doc, int row, const SheetTemplate& settings,
                               int with_name);

// Loads the settings on construction and frees them on destruction.
class SheetSettings {
public:
    explicit SheetSettings(Document* doc) { plot_sheet_settings_load(doc, &record_); }
    ~SheetSettings() { plot_sheet_settings_free(&record_); }
    SheetSettings(const SheetSettings&) = delete;
    SheetSettings& operator=(const SheetSettings&) = delete;
    const SheetTemplate& operator*() const { return record_; }
    const SheetTemplate* operator->() const { return &record_; }

private:
    SheetTemplate record_{};
};
