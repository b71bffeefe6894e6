"""Layout modules for Hydro, SYZOJ, HUSTOJ and Polygon, each a NAME, a
write(dest, tests, opts) and a read(path) -> (tests, faults)."""
