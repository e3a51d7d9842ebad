// The names dialog (template 416): a list of names in the order the user
// made it, a field and "Add" for a new name, "Delete" for the selected one.
// It works on its own copy of the list; OK writes the names file when names
// were added or deleted. The model runs it through CNamen_dialog_4
// (model/services_used.h). Prefix dlg_.
#pragma once

#include "app/semi_modal_dialog.h"
#include "model/names_file.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class CNamenDialog : public Ui2SemiModalDialog {
public:
    CNamenDialog(QWidget* owner, const NamesList& names, int preselected, int caption_id);

    // The selected index after OK (-1: none) and the dialog's names.
    int selected() const { return selected_; }
    const NamesList& names() const { return names_; }

    QListWidget* list() const { return list_; }
    QLineEdit* new_name() const { return edit_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* delete_button() const { return delete_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void add_name();
    void delete_name();

    NamesList names_;
    int selected_;
    int caption_id_;
    QListWidget* list_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
