#include "db/motor.h"

#include <ibase.h>

namespace quorel {

void liberarMotorDoBanco()
{
    // Waits for the engine's own threads to end; a time-out leaves the rest to the exit or exec.
    fb_shutdown(10000, fb_shutrsn_exit_called);
}

} // namespace quorel
