/*
 * Builds a plain-text report about the program and the system it runs on, one label and value per
 * line, in a fixed order. All changing values come from the ProgramInfo passed in, and the rest
 * are constants.
 */
#include "mainwindow/ProgramInfoReport.h"

#include <string_view>

namespace vandrel::mainwindow {

std::u16string buildProgramInfoReport(const ProgramInfo &info)
{
    std::u16string out;
    // The empty default value lets the same helper write headings and blank lines.
    auto line = [&out](std::u16string_view label, std::u16string_view value = {}) {
        out.append(label);
        out.append(value);
        out.push_back(u'\n');
    };
    line(u"PROGRAM NAME: ", u"Vandrel Lite");
    line(u"VERSIONSTRING: ", u"15.06");
    line(u"VERSIONINTERNALSTRING: ", u"15.0600");
    line(u"PLATFORM: ", u"Linux");
    line(u"ENGINEVERSIONSTRING: ", info.engineVersion);
    line(u"ZNTCFGVERSION: ", info.configurationVersion);
    line(u"DATE: ", info.date);
    line(u"TIME: ", info.time);
    line(u"EUREKALOG: ", u"NO");
    line(u"PORTABLE MODE: NOT AVAILABLE");
    line(u"TAdvTaskDialog: v", info.taskDialogVersion);
    // Without a version the whole line is left out, not written with an empty value.
    if (info.spellCheckerVersion)
        line(u"Hunspell: v", *info.spellCheckerVersion);
    line(u"WebConnectionType: ", info.connectionType);
    line(u"ComputerName: ", info.computerName);
    line(u"OSName: ", info.osName);
    const std::string dpi = std::to_string(info.pixelsPerInch);
    // std::to_string yields plain ASCII characters, so each one can be widened to a char16_t
    // unchanged.
    line(u"PixelsPerInch: ", std::u16string(dpi.begin(), dpi.end()));
    line(u"");
    line(u"--- ADVANCED ---");
    line(u"APP DATA FOLDER: ", info.dataFolder);
    line(u"DOC FOLDER: ", info.documentationFolder);
    line(u"INSTALL FOLDER: ", info.programFolder);
    line(u"TEMP FOLDER: ", info.tempFolder);
    // A missing name is replaced by the default one, so this line is present in each report.
    line(u"MESSAGEWINDOWNAME: ", info.messageWindowName ? *info.messageWindowName : kDefaultMessageWindowName);
    line(u"ISUPDATEREADYTOINSTALL: NA");
    return out;
}

} // namespace vandrel::mainwindow
