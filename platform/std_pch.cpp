// Gives the shared precompiled standard headers of the libraries and programs a target to be built with.
