// The project header dialog (command 41607): shows the Document's project
// header lines with their field labels. Prefix dlg_.
#pragma once

struct Document;

void dlg_show_project_header(Document* doc);
