// The viewer's own menu (209) on the main frame: File (open, the recent
// files, exit), Measure (distance, radius) and Info (project header, About).
// Each item carries its command id and goes through the frame's command
// path; a popup brings its items up to date as it opens. Prefix ui2_.
#pragma once

class QMenuBar;
struct Document;

inline constexpr int kViewerMenuId = 209;

// Builds the menu into the bar and adds the accelerator names.
void ui2_build_viewer_menu(QMenuBar* bar, Document* doc);
