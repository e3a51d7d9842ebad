// The project header dialog (command 41607): shows the Document's twelve
// project header lines with their field labels in read-only fields. An empty
// date line shows today's date; nothing is ever written back into the
// lines. Opening it names the header's fields in the current UI language.
// Prefix dlg_.
#pragma once

#include <array>
#include <string>

#include "app/semi_modal_dialog.h"

struct Document;
struct ProjectHeaderLine;
class QLabel;
class QLineEdit;

class CProjektkopfanzeige : public Ui2SemiModalDialog {
public:
    static constexpr int kLines = 12;

    // Copies the twelve `lines` (the Document's header) and works out the
    // texts shown; `doc` receives the field names when the dialog opens.
    CProjektkopfanzeige(Document* doc, QWidget* owner, const ProjectHeaderLine* lines);

    // The text shown for line i (0-based).
    const std::string& shown_text(int i) const { return shown_[static_cast<size_t>(i)]; }
    QLabel* field_label(int i) const { return labels_[static_cast<size_t>(i)]; }
    QLineEdit* field_edit(int i) const { return edits_[static_cast<size_t>(i)]; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    Document* doc_;
    // Each line's text as copied (at most 64 bytes, whole characters) and
    // as shown.
    std::array<std::string, kLines> copied_;
    std::array<std::string, kLines> shown_;
    std::array<QLabel*, kLines> labels_{};
    std::array<QLineEdit*, kLines> edits_{};
};

// Runs the dialog on the Document's header. In the message boxes' scripted
// mode nothing is shown: the next queued answer, if any, is taken.
void dlg_show_project_header(Document* doc);
