// The choice dialogs of parametric objects: both offer texts handed over
// as a table of 25-byte cells. CDummyObjektDialog chooses the replacement
// of a placeholder part (an entry of its replacement file, "Select file" or
// "<no element>"; the model reaches it through CDummyObjekt,
// projectfile/services_used.h); CParObjekt asks the new value of a
// parametric dimension from the offered values or a typed one. Prefix dlg_.
#pragma once

#include <string>
#include <vector>

#include "app/semi_modal_dialog.h"

struct Document;
class QComboBox;
class QLabel;
class QPushButton;

// The width of a choice cell; its text ends at the first NUL or the cell's end.
inline constexpr int kDlgChoiceCellBytes = 25;

// The texts of cells first .. last of a table (no NUL needed in a cell).
std::vector<std::string> dlg_choice_cells(const char* table, int first, int last);

// What the parameter value dialog offers for value cells 1..n of a table
// and the current value: the entries and the one preselected.
struct DlgParameterEntries {
    std::vector<std::string> entries;
    int preselected = 0;
};
DlgParameterEntries dlg_parameter_entries(const Document* doc, int n, const char* table,
                                          double current);

// The entries, of which the second-last ("Select file") opens the project
// file dialog at once and the last ("<no element>") chooses nothing.
class CDummyObjektDialog : public Ui2SemiModalDialog {
public:
    CDummyObjektDialog(QWidget* owner, const std::string& caption, const std::string& label,
                       const std::vector<std::string>& entries);

    int selected() const { return selected_; }
    // The path the file dialog gave ("" when it was cancelled or not run).
    const std::string& chosen_file() const { return chosen_file_; }
    QComboBox* combo() const { return combo_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    std::string caption_;
    std::string label_text_;
    std::vector<std::string> entries_;
    int selected_ = 0;
    std::string chosen_file_;
    QComboBox* combo_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The value of a parametric dimension: the offered value equal to the
// current one preselected, else the current value formatted as the first
// entry; the user may type any other text.
class CParObjekt : public Ui2SemiModalDialog {
public:
    CParObjekt(Document* doc, QWidget* owner);

    // Cell 0 of the table is the label, cells 1..n the offered values.
    void set_values(int n, const char* table, double current);
    // Copies the value text (at most 64 bytes with the NUL) into `buffer`.
    void value_text(char* buffer) const;
    void free_values();

    const std::vector<std::string>& entries() const { return entries_; }
    int preselected() const { return preselected_; }
    QComboBox* combo() const { return combo_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    Document* doc_;
    std::vector<std::string> entries_;
    int preselected_ = 0;
    std::string label_text_;
    std::string value_;
    QComboBox* combo_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
