#include <string>

#include <gtest/gtest.h>

#include "automation/Automator.h"

namespace automation {
namespace {

// Headers and fields arrive in any case ("Cookie", "SSID", "X-Auth-Token"): a secret is masked
// whatever the case of its key, at the top and nested, and other fields are kept.
TEST(CaptureKeyCase, SecretKeysAreMatchedWhateverTheirCase)
{
    const std::string record =
        R"({"SSID":"v-ssid","Password":"v-password","AUTHORIZATION":"v-auth","Set-Cookie":"v-set-cookie",)"
        R"("X-Auth-Token":"v-token","headers":{"COOKIE":"v-cookie","SessionKey":"v-session"},"Marker":"kept"})";
    const std::string clean = redactTraffic(record);
    ASSERT_FALSE(clean.empty());
    for (const char* secret : {"v-ssid", "v-password", "v-auth", "v-set-cookie", "v-token", "v-cookie", "v-session"})
        EXPECT_EQ(clean.find(secret), std::string::npos) << secret << " in " << clean;
    EXPECT_NE(clean.find("kept"), std::string::npos) << clean;
}

} // namespace
} // namespace automation
