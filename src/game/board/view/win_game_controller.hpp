#pragma once
// The win dialog's controller lives with the other dialogs now.
#include "game/flow/screens/win_game_controller.hpp"
