#include "console/console.h"

namespace morvo {
void reset_console_module() {}
}  // namespace morvo
