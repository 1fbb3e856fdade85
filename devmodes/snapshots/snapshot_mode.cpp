#include "devmodes/snapshots/snapshot_mode.hpp"
