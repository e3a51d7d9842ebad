// The viewport properties command's entry into its dialog. In the message
// boxes' scripted mode nothing is shown or changed: the next queued answer,
// OK when none is queued, so tests of the command never block.
#include "app/services_used.h"
#include "foundation/grow_array.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "plot/services_used.h"
#include "plot/viewport_properties_dialog.h"

int dlg_plot_section_prop(Document* doc, const IntPairTable* viewports, int scale_is_factor,
                          double scale, int flags, int kind) {
    if (platform_message_box_scripted()) {
        int answer = 1;
        if (!platform_scripted_answer_take(&answer)) answer = 1;
        return answer == 2 ? 2 : 1;
    }
    CPlotSectionProp dialog(doc, ui2_main_window(), viewports, scale_is_factor, scale, flags, kind);
    return dialog.DoModal();
}
