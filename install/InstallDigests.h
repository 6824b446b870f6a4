// The files the install helper expects beside itself, with the digests of
// the programs and help files that the build carries (generated). The
// picture may be the user's own, so it is checked as a bitmap instead.
#pragma once
#include "install/CarriedDigests.h"
#include "install/InstallRules.h"
#include "resources/version/Version.h"

namespace install {
inline constexpr ExpectedFile kExpectedFiles[] = {
    {L"mvt.ex_", MVT_DIGEST_MVT},
    {L"init.ex_", MVT_DIGEST_INIT},
    {L"uninstall.ex_", MVT_DIGEST_UNINSTALL},
    {L"" MVT_PRODUCT ".ex_", MVT_DIGEST_STARTER},
    {L"mvt.bmp", nullptr},
    {L"mvt_de.chm", MVT_DIGEST_HELP_DE},
    {L"mvt_en.chm", MVT_DIGEST_HELP_EN},
};
}  // namespace install
