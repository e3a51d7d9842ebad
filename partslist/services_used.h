// What the parts lists use from the subsystems above them: the main frame's
// parts-list window. Each function is defined by the subsystem that owns it;
// the parts lists only call it, so the compiler checks every call against
// the owner's signature and no include points up.
#pragma once

class QWidget;
class Ui2MainFrame;

// ---- the program's shell (shell/) -------------------------------------------------------
QWidget* ui2_parts_list_window(Ui2MainFrame* frame);
