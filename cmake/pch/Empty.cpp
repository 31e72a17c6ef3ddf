// Translation unit that carries the shared precompiled headers (cmake/VellPrecompiled.cmake).
