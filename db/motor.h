#pragma once
// The database client library's life in this process, beside the connections that use it.
namespace quorel {

// Ends the client library's work in this process: every attachment still open and, for the
// embedded engine, the engine itself with its entry in the lock table. For a process that is
// about to replace its own image (execv): the new image keeps the process id, and an entry left
// under that id would look like a live holder of the database to it.
void liberarMotorDoBanco();

} // namespace quorel
