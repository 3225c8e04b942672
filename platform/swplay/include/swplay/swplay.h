// The streaming SDK: runtime, data sources, players and displays.
#pragma once

#include "swplay/sw_data_source.h"
#include "swplay/sw_mutex.h"
#include "swplay/sw_player.h"
#include "swplay/sw_runtime.h"
#include "swplay/video_display.h"
#include "swplay/video_level.h"
