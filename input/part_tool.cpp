// Part-tool front end. The tools and their part selection come with the
// picking loops; until then a part-tool command ends at once.
#include "input/part_tool.h"

void pick_run_part_tool(Document*, int, IntList*, int) {}
