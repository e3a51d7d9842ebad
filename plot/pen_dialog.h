// The plot pen dialog (template 42824): the 20 pens of the Document with
// their number, screen colour, plotter colour and width. A width is edited
// in place, a colour through the colour dialog; every change shows at once
// (materials rebuilt, parts updated, views redrawn) and Cancel puts the pens
// back as they were when the dialog opened. The model runs it through
// dlg_pen_dialog_run. Prefix dlg_.
#pragma once

#include <array>
#include <vector>

#include "app/semi_modal_dialog.h"

struct Document;
class QTableWidget;

class CStift2Dialog : public Ui2SemiModalDialog {
public:
    // Columns of the list as they are created; shown in the order 3, 2, 1, 0.
    enum Column { kWidth = 0, kPlotterColour = 1, kScreenColour = 2, kPenNumber = 3 };

    CStift2Dialog(Document* doc, int ignored, int current_pen, QWidget* owner);

    // The current pen (1-based): the chosen one after OK.
    int current_pen() const { return current_pen_; }
    QTableWidget* list() const { return list_; }
    // A click on a cell, as the list reports it (tests drive it too).
    void cell_clicked(int row, int column);

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Screen red, green, blue, plotter red, green, blue, width of one pen.
    using PenValues = std::array<double, 7>;
    PenValues values_of(int pen) const;
    void show_row(int row);
    // The pen-number cell of the current row is drawn highlighted, whether
    // the list has the focus or not.
    void show_current();
    void width_edited(int row);
    // Materials from the pen colours, every part updated, views redrawn.
    void apply();

    Document* doc_;
    int current_pen_;
    int initialising_ = 1;
    int pen_count_;
    int current_row_ = -1;
    std::vector<PenValues> backup_;  // 1-based; entry 0 unused
    QTableWidget* list_ = nullptr;
};

// Runs the dialog on `start` as the current pen: 1 OK with the chosen pen in
// *chosen, 2 Cancel. In the message boxes' scripted mode nothing is shown:
// the next queued answer is the result (2 when none is queued) and the pen
// stays `start`.
int dlg_pen_dialog_run(Document* doc, int ignored, int start, int* chosen);
