# Sourced by the build scripts from the source root. Compiler results are shared between clones
# of the tree (CI builds a fresh clone in another folder each time): paths are taken relative to
# the root and the working folder is left out of the hash, and the cache is large enough to hold
# the developer, sanitizer and benchmark builds together.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
