#!/bin/sh
# The chroot is not built: the stub runguard runs everything on the host.
exit 0
