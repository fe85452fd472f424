/*
 * Settles the zone through TZ; an empty TZ counts as given.
 */
#include "base/fusohorario.h"

#include <cstdlib>
#include <ctime>

namespace quorel {

void fixarFusoHorario()
{
    if (std::getenv("TZ") != nullptr)
        return;
    ::setenv("TZ", ":/etc/localtime", 1);
    ::tzset();
}

} // namespace quorel
