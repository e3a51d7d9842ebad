// The reset of dialogs as the frame calls it.
#include "shell/shell_services.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include "app/app_settings.h"
#include "shell/main_frame.h"
#include "app/message_boxes.h"
#include "model/document.h"
#include "projectfile/services_used.h"

void ui2_reset_dialog_placements(Document* doc) {
    if (doc) doc->settings.dont_show_message = 0;
    ui2_clear_dont_show_store();
    ui2_dialog_placement_key();
}
