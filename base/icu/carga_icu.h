#pragma once
// The embedded database engine looks for the Unicode library at its first attach by asking the
// dynamic linker for some 470 names, newest version first, each failed name a walk through the
// library folders and the linker's cache: about a third of the program's start-up CPU, and a
// configuration setting does not stop it. The toolkit already brought the system's Unicode
// library into the process, so every other version is known to be absent.
//
// carga_icu.cpp defines `dlopen` in the executable (exported with
// -Wl,--export-dynamic-symbol=dlopen, linked through the quorel_carga_icu object library): a bare
// "libicu*.so.<version>" name whose version is not the one already loaded fails at once, with
// the linker's own error text; every other name goes unchanged to the C library's dlopen, as a
// tail jump, so the linker still sees the real caller (its RUNPATH and namespace) for plugins.
// With no Unicode library in the process nothing is refused.
namespace quorel {

// True when the names of this process's dlopen reach the refusal above (the executable holds it).
bool cargaIcuAtiva();

} // namespace quorel
