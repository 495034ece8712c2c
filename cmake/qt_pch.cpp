// Compiles the shared precompiled Qt header once.
