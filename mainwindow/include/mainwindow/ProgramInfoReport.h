// The program-information report for support requests: one plain text, a
// label and its value on each line, every line ended by a single line feed.
#pragma once

#include <optional>
#include <string>

namespace vandrel::mainwindow {

struct ProgramInfo {
    std::u16string engineVersion;        // the engine's version text (may be empty)
    std::u16string configurationVersion; // the configuration's version text (may be empty)
    std::u16string date;
    std::u16string time;
    std::u16string taskDialogVersion;
    std::optional<std::u16string> spellCheckerVersion; // no line without a spell checker
    std::u16string connectionType;                     // "LAN", "Modem", "None" or "Unknown"
    std::u16string computerName;
    std::u16string osName;
    int pixelsPerInch = 96;
    std::u16string dataFolder;
    std::u16string documentationFolder;
    std::u16string programFolder;
    std::u16string tempFolder; // with its trailing "/"
    std::optional<std::u16string> messageWindowName; // the "msgwindow" start-up value
};

inline constexpr char16_t kDefaultMessageWindowName[] = u"ZNT Editor Message Window";

std::u16string buildProgramInfoReport(const ProgramInfo &info);

} // namespace vandrel::mainwindow
