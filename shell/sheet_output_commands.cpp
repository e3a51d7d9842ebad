// The sheet output commands (see sheet_output_commands.h).
#include "shell/sheet_output_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "app/message_boxes.h"
#include "dialogs/file_dialogs.h"
#include "foundation/command_ids.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "plot/hpgl_device.h"
#include "plot/plot_sheets.h"
#include "plot/printer_device.h"
#include "plot/svg_device.h"
#include "shell/main_frame.h"
#include "views/plot_display.h"

namespace {

// Resource ids for string_load_resource; the two file types are passed to dlg_file_save to pick
// the filter.
constexpr int kTextNoSheet = 61021;
constexpr int kTextWriteFailed = 61022;
constexpr int kTextPrintFailed = 61023;
constexpr int kFileTypeHpgl = 22;
constexpr int kFileTypeSvg = 23;

// Null when there is no frame.
Ogl2PlotDisplay* plot_window() {
    Ui2MainFrame* frame = ui2_main_frame();
    return frame != nullptr ? frame->plot_display() : nullptr;
}

// "<text> <path>" for a failed output.
void tell_failure(int text, const char* path) {
    // The resource text, with the path on a second line when one is given.
    std::string s = string_load_resource(text, nullptr, 0);
    if (path != nullptr && *path != '\0') s += std::string("\n") + path;
    ui2_message_box(s);
}

// A name to propose: the project's file name with the extension.
std::string proposed_name(const Document& doc, const char* extension) {
    // Without a title, the proposal is, for example, "sheet.pdf".
    const char* title = doc_file_title(doc);
    return std::string(title != nullptr && *title != '\0' ? title : "sheet") + extension;
}

int print_sheet(Document* doc, int row) {
    PrintTarget target{nullptr, 1, plot_window(), 0};
    // Owns the PDF path that `target.pdf_path` points into, so it must live until the print call
    // returns.
    std::string pdf;
    if (platform_message_box_scripted()) {
        // No dialog in scripted mode: the PDF goes where the next queued
        // file answer says.
        PlatformFileDialogSpec spec;
        spec.save = true;
        spec.initial_name = proposed_name(*doc, ".pdf");
        spec.filters.push_back({"PDF (*.pdf)", "*.pdf"});
        std::vector<std::string> paths;
        // No queued answer, or an empty one, counts as cancelled (1).
        if (platform_file_dialog_scripted_take(spec, &paths) != 1 || paths.empty()) return 1;
        pdf = paths.front();
        target.pdf_path = pdf.c_str();
        target.ask = 0;
    }
    const int rc = plot_print_sheet(doc, row, &target);
    // The message names the PDF path only when one was set in scripted mode.
    if (rc < 0) tell_failure(kTextPrintFailed, target.pdf_path);
    return rc;
}

int export_sheet(Document* doc, int row, int id) {
    const bool svg = id == kCmdExportSheetSvg;
    char path[260] = "";
    const std::string name = proposed_name(*doc, svg ? ".svg" : ".plt");
    // A cancelled dialog or an empty path gives 1 with no message.
    if (dlg_file_save(0, name.c_str(), svg ? kFileTypeSvg : kFileTypeHpgl, path, nullptr) <= 0 ||
        path[0] == '\0')
        return 1;
    // Only the HPGL path is renamed. For example, "/a/b.emf" becomes "/a/b.plt".
    if (!svg) ui2_hpgl_file_name(path, sizeof path);
    const int rc =
        svg ? plot_export_sheet_svg(doc, row, path) : plot_export_sheet_hpgl(doc, row, path);
    // Any nonzero export result is a failure: the dialog is told, the user is told with the path,
    // and the answer is -1.
    if (rc != 0) {
        dlg_file_choice_failed();
        tell_failure(kTextWriteFailed, path);
        return -1;
    }
    return 0;
}

}  // namespace

int ui2_shown_sheet(Document* doc) {
    if (doc == nullptr) return 0;
    if (Ogl2PlotDisplay* view = plot_window()) {
        // The plot view names its sheet by id; only a row above 0 is taken.
        const int row = plot_sheet_index_by_id(*doc, view->state()->sheet_id);
        if (row > 0) return row;
    }
    // The fallback current sheet must lie within 1..count, else 0.
    const int current = plot_current_sheet(doc, -1);
    return current >= 1 && current <= plot_sheet_count(doc, -1) ? current : 0;
}

void ui2_hpgl_file_name(char* path, int size) {
    const std::size_t n = std::strlen(path);
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    // A dot counts as an extension only after the last slash. For example, "/a.d/b" has none and
    // becomes "/a.d/b.plt".
    const bool has_extension = dot != nullptr && (slash == nullptr || dot > slash);
    // Case-insensitive, so "X.EMF" becomes "X.plt". Any other extension, such as ".svg", is left
    // unchanged.
    if (has_extension && strcasecmp(dot, ".emf") == 0) {
        std::snprintf(path + (dot - path), static_cast<std::size_t>(size) - (dot - path), ".plt");
    } else if (!has_extension && n + 5 <= static_cast<std::size_t>(size)) {
        std::strcat(path, ".plt");
    }
}

int ui2_sheet_output_command(Document* doc, int id) {
    const int row = ui2_shown_sheet(doc);
    // Without a sheet the user is told before any dialog opens.
    if (row < 1) {
        ui2_message_box(string_load_resource(kTextNoSheet, nullptr, 0));
        return -1;
    }
    if (id == kCmdPrintSheet) return print_sheet(doc, row);
    if (id == kCmdExportSheetSvg || id == kCmdExportSheetHpgl) return export_sheet(doc, row, id);
    // Any other id gives -1 without a message.
    return -1;
}
