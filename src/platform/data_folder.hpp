#pragma once
// Where the workstation keeps its files: the user's local application data folder and the
// private folders the program creates inside it.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace brovik::platform {

// The program's own folder inside the user's local application data folder: the store, the
// register journal and its lock live there.
inline constexpr std::string_view kAppDataFolder = "Brovik.retail";

// The user's local application data folder, which may not exist yet; none when the system
// gives no absolute path for it.
std::optional<std::filesystem::path> local_app_data_folder();

// Creates `base` with every missing parent, then the folders `levels` one inside the other,
// each created folder readable by the user alone. `base` belongs to the user and may be
// reached through links; each of `levels` is the program's own and must be a real folder: a
// link or a file in its place is refused. Returns the innermost folder, or none.
std::optional<std::filesystem::path> create_private_folders(const std::filesystem::path& base,
                                                            std::initializer_list<std::string_view> levels);

// Whether anything is at `path` (a link is followed); false also when the system cannot tell.
bool path_exists(const std::filesystem::path& path);

}  // namespace brovik::platform
