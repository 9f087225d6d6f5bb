// The engine's settings in the program's registry store: the configuration
// values a user sets (what to check, proxy, log file, time and date
// pictures) and the day of the last update check, kept under
// Software\Orvane\Vandrel Lite v6\Validator\<client name (7091)>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zntengine {

struct Object;

// The key of a client name; empty when the name cannot name a key (empty,
// too long, or holding anything but letters, digits, blanks, "-", "_", ".").
std::u16string settingsKey(std::u16string_view clientName);

// Loads the stored values into the configuration. Values that are missing,
// of the wrong type or out of range leave the configuration's value as it
// is (on a new configuration: the default). lastUpdateDay receives the
// stored day of the last update check. 0 when read (also when nothing was
// stored yet), -1 when the client name is unusable or the store fails.
int32_t readSettings(Object &config, std::optional<int32_t> &lastUpdateDay);

// Stores the configuration's values; a value the configuration does not hold
// is removed from the store. 0 when stored, -1 otherwise.
int32_t writeSettings(const Object &config, std::optional<int32_t> lastUpdateDay);

// Stores only the day of the last update check under a settings key.
int32_t writeLastUpdateDay(const std::u16string &key, int32_t day);

} // namespace zntengine
