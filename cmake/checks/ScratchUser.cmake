# A user of its own for a program that a check runs: an empty home with its
# settings, data, cache and state folders, and a runtime folder only the
# user may enter, all in SCRATCH, which is emptied first. Sets
# `user_environment` to the variables that name them (for cmake -E env).
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/home)
file(MAKE_DIRECTORY ${SCRATCH}/runtime)
file(CHMOD ${SCRATCH}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(user_environment
  HOME=${SCRATCH}/home XDG_CONFIG_HOME=${SCRATCH}/home/.config XDG_DATA_HOME=${SCRATCH}/home/.local/share
  XDG_CACHE_HOME=${SCRATCH}/home/.cache XDG_STATE_HOME=${SCRATCH}/home/.local/state
  XDG_RUNTIME_DIR=${SCRATCH}/runtime)
