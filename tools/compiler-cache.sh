# Sourced by ./run and ./test: compile through ccache when it is installed.
# Paths are taken relative to the checkout, so a fresh clone in another folder
# reuses what an earlier build compiled.
cmake_launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  cmake_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
