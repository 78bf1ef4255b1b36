// The editor's File and Options menus, their shortcut keys, and the commands
// a chosen item runs.
#pragma once

#include "console/text.h"

namespace morvo {

constexpr int file_menu = 1;
constexpr int options_menu = 2;

// File items.
constexpr int view_item = 1;
constexpr int save_item = 2;
constexpr int about_item = 3;
constexpr int exit_item = 5;

constexpr const char* program_version = "1.0";

// Defines the menus in the scheme of color_display and arranges the bar.
void define_menus();
// Takes the pending choice and runs its command.
void dispatch_menu_choice();

// The statistics and the About box, each in an alert box.
void show_stats();
void show_about();
// The texts those boxes show, lines separated by "|".
Text stats_text();
Text about_text();

}  // namespace morvo
