// Sheet settings: loaded through the application's settings reader, applied
// through the sheet setters (which ignore row 0). See sheet_settings.h.
#include "plot/sheet_settings.h"

#include "app/app_settings.h"
#include "plot/plot_sheets.h"

// A null record is left alone; doc goes to the settings reader unchecked, and the reader gets null
// as its first argument.
void plot_sheet_settings_load(Document* doc, SheetTemplate* settings) {
    if (!settings) return;
    ui2_read_sheet_settings(nullptr, doc, settings);
}

// Clearing and shrinking the printer block gives its storage back before the whole record is reset
// to a value-initialized SheetTemplate, so the record can be loaded again.
void plot_sheet_settings_free(SheetTemplate* settings) {
    if (!settings) return;
    settings->printer_settings.clear();
    settings->printer_settings.shrink_to_fit();
    *settings = SheetTemplate{};
}

void plot_apply_sheet_settings(Document* doc, int row, const SheetTemplate& s, int with_name) {
    // A null doc, row 0 and rows past plot_sheet_count return before any setter runs, so this
    // function never leaves a sheet half changed.
    if (!doc || row < 1 || row > doc->plot_sheet_count) return;
    if (with_name == 1) plot_sheet_set_name(doc, row, s.blatt_name);
    plot_sheet_set_size(doc, row, s.blatt_breite_pu, s.blatt_hoehe_pu);
    // An empty printer block selects the single paper margin for all four offsets and hands the
    // printer setter null with size 0; a filled one passes its four margins in array order.
    const bool printer_block = !s.printer_settings.empty();
    if (printer_block)
        plot_sheet_set_offsets(doc, row, s.gdiprinter_margin_pu[0], s.gdiprinter_margin_pu[1],
                               s.gdiprinter_margin_pu[2], s.gdiprinter_margin_pu[3]);
    else
        plot_sheet_set_offsets(doc, row, s.paper_margin_pu, s.paper_margin_pu, s.paper_margin_pu,
                               s.paper_margin_pu);
    plot_sheet_set_printer(doc, row, s.gdiprinter_name,
                           printer_block ? s.printer_settings.data() : nullptr,
                           static_cast<int>(s.printer_settings.size()));
    plot_sheet_set_paper_name(doc, row, s.gdiprinter_papername);
    plot_sheet_set_text_line_text(doc, row, s.textzeile_text);
    plot_sheet_set_text_line_pen(doc, row, s.textzeile_stift);
    plot_sheet_set_text_line_font(doc, row, s.textzeile_font);
    plot_sheet_set_text_line_height(doc, row, s.textzeile_hoehe);
    plot_sheet_set_text_line_width_ratio(doc, row, s.textzeile_bzuh);
    plot_sheet_set_show_file_path(doc, row, s.dateipfad);
    plot_sheet_set_file_path_pen(doc, row, s.dateipfad_stift);
    plot_sheet_set_frame_mode(doc, row, s.rand);
    plot_sheet_set_inner_frame_pen(doc, row, s.randstift_innen);
    plot_sheet_set_outer_frame_pen(doc, row, s.randstift_aussen);
    plot_sheet_set_show_date(doc, row, s.datum);
    plot_sheet_set_fold_ticks(doc, row, s.faltmarken);
    // Only exactly 1 turns viewports-as-bitmap on; 2 or -1, for instance, give 0.
    plot_sheet_set_viewports_as_bitmap(doc, row, s.ausschnitte_als_bitmap == 1 ? 1 : 0);
}
