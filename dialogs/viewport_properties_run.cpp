// The viewport properties command's entry into its dialog. Until the dialog
// exists, the answer is the scripted one when a test queued it, else OK:
// nothing was changed, so nothing has to be put back.
#include "foundation/grow_array.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "plot/services_used.h"

int dlg_plot_section_prop(Document*, const IntPairTable*, int, double, int, int) {
    int answer = 1;
    if (!platform_scripted_answer_take(&answer)) answer = 1;
    return answer == 2 ? 2 : 1;
}
