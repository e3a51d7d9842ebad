// The command-UI refresh of the main frame's bars after a mode change.
// Prefix input_.
#pragma once

void input_refresh_command_ui();
