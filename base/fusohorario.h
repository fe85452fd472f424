#pragma once
// The time zone of the process, fixed once at start.
namespace quorel {

// With no TZ in the environment the C library reads the system's zone file again (a file
// system call) every time a local time is asked for, and the toolkit asks for one on every
// "now": a return of thousands of titles stamps each one and spent more time there than reading
// the file. When TZ is unset it is set to the system's zone file, the same zone, so the zone is
// read once; a TZ given by whoever started the program is kept as it is. Call it before any
// other thread runs.
void fixarFusoHorario();

} // namespace quorel
