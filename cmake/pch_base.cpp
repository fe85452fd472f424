// The target that owns the precompiled headers the libraries share; it has no code of its own.
