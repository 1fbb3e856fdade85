#include "app/workspace/playback_stand_in.hpp"
