#!/usr/bin/env bash
# Runs a command, and everything it starts, ahead of all other work on the machine: in a session of its
# own whose scheduling group gets the highest weight (root only). The benchmarks use it to stand in for a
# quiet machine when other work keeps the cores busy; they say so in their output.
#
#   bench/priority.sh COMMAND [ARG...]
set -euo pipefail
exec setsid bash -c 'echo -20 >/proc/$$/autogroup && export QUILLET_BENCH_PRIORITISED=1 && exec "$@"' priority "$@"
