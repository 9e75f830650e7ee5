#pragma once

#include "tests/support/FileBytes.h"

// Small settings files for the console's settings tests.

#include "UserSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace corvanta::test {

// A user's LAST.INI with every key the console knows, each away from its default, and keys of
// the workstation program's own (LEVELS, LASTRUN) that a save must keep.
inline QByteArray fullLastIni()
{
    return "[MAIN]\r\nLEVELS=5\r\nLASTRUN=20260101\r\nWINDOWCOLOR=DARK BLUE\r\nTIMECOLOR=RED\r\n"
           "ICONSTARTUP=yes\r\nPERSISTANT=YES\r\nSTARTWINDOWS=YES\r\nALWAYSONTOP=YES\r\nLOG=YES\r\n"
           "TAKEFOCUS=YES\r\nBATTERY=YES\r\nDATAONLY=YES\r\nCURRENTTIME=YES\r\nFULLSCREEN=YES\r\n"
           "STARTUPSCREEN=NO\r\nRESTSECS=Y\r\nMANDATORY1=YES\r\nMANDATORY2=NO\r\nMANDATORY3=YES\r\n"
           "MANDATORY4=NO\r\nMANDATORY5=YES\r\nKALIMBO=D:\\KALIMBO\\STRETCH2.KMB\r\nSTRETCHMINUTES=45\r\n"
           "STRETCHIDLERESET=6\r\nALLOWANCESECONDS=12\r\nPWVER=abc\r\n"
           "[MESSAGES]\r\nBACKCOLOR=CYAN\r\n[SOUNDS]\r\nSOUNDOFF=YES\r\n"
           "[KEYBOARD]\r\nWORK=40\r\nREST=8\r\nRESTTIME=3\r\nWARN1=20\r\nWARN2=30\r\nWARN3=40\r\nWARN4=50\r\n"
           "WARN5=60\r\n[MOUSE]\r\nWORK=30\r\nREST=5\r\nRESTTIME=4\r\nWARN1=21\r\nWARN2=22\r\nWARN3=23\r\n"
           "WARN4=24\r\nWARN5=25\r\n";
}

// The settings fullLastIni() holds.
inline UserSettings fullSettings()
{
    UserSettings s;
    s.colours = {QStringLiteral("CYAN"), QStringLiteral("RED"), QStringLiteral("DARK BLUE")};
    s.checks.fill(true);
    s.checks[chkWindowbar] = false;
    s.mandatory = {true, false, true, false, true};
    s.kalimbo = QStringLiteral("D:\\KALIMBO\\STRETCH2.KMB");
    const std::array<int, SliderCount> sliders{40, 8,  3,  20, 30, 40, 50, 60, 25, 24,
                                               23, 22, 21, 4,  5,  30, 6,  12, 45};
    for (int i = 0; i < SliderCount; ++i)
        s.sliders[i] = QString::number(sliders[i]);
    s.pwver = QStringLiteral("abc");
    return s;
}

inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    return qv::test::writeBytes(path, bytes);
}

inline QByteArray readFile(const QString& path)
{
    return qv::test::readBytes(path);
}

} // namespace corvanta::test
