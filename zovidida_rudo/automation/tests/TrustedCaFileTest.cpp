#include <gtest/gtest.h>

#include "automation/TrustedCaFile.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/websocket/WebSocket.h"
#include "mv/utils/MVConfiguration.h"

namespace {

namespace environment = F2::core::http::curl::environment;

TEST(TrustedCaFile, ConfigurationStepGivesTheBundleToBothStacks)
{
    const std::string system = F2::WebSocket::defaultCaBundle();
    F2::MVConfiguration without;
    const char* none[] = {"Kestrel", "-quit-after-frames", "1"};
    ASSERT_TRUE(without.setFromCommandLine(3, none, ""));
    EXPECT_FALSE(automation::applyCaFileSetting(without));
    EXPECT_EQ(environment::caInfo(), "");
    EXPECT_EQ(F2::WebSocket::defaultCaBundle(), system);

    F2::MVConfiguration with;
    const char* args[] = {"Kestrel", "-ca-file", "/build/testbroker-certs/ca.crt"};
    ASSERT_TRUE(with.setFromCommandLine(3, args, ""));
#ifdef KESTREL_AUTOMATION
    EXPECT_TRUE(automation::applyCaFileSetting(with));
    EXPECT_EQ(environment::caInfo(), "/build/testbroker-certs/ca.crt");
    EXPECT_EQ(F2::WebSocket::defaultCaBundle(), "/build/testbroker-certs/ca.crt");
#else
    EXPECT_FALSE(automation::applyCaFileSetting(with));
    EXPECT_EQ(environment::caInfo(), "");
#endif
    environment::setCAInfo("");
    F2::WebSocket::setDefaultCaBundle("");
    EXPECT_EQ(F2::WebSocket::defaultCaBundle(), system);
}

} // namespace
