#include <gtest/gtest.h>

#include "mv/utils/SecretKeys.h"

using namespace F2;

TEST(SecretKeysTest, NamesContainingASecretWordInAnyCase)
{
    struct Case {
        const char* name;
        bool secret;
    };
    for (const Case& c : {Case{"ssid", true}, Case{"SSID", true}, Case{"auth_token", true}, Case{"X-Session-Id", true},
                          Case{"Set-Cookie", true}, Case{"user_password", true}, Case{"passwd", true},
                          Case{"Authorization", true}, Case{"client_secret", true}, Case{"name", false},
                          Case{"balance_type", false}, Case{"", false}, Case{"tok", false}})
        EXPECT_EQ(isSecretKey(c.name), c.secret) << c.name;
}

TEST(SecretKeysTest, DropsSecretParametersKeepsTheRestInOrder)
{
    struct Case {
        const char* query;
        const char* kept;
    };
    for (const Case& c : {Case{"a=1&token=x&b=2", "a=1&b=2"}, Case{"ssid=1", ""}, Case{"", ""},
                          Case{"a&&SESSION=2&c=", "a&c="}, Case{"refresh_token", ""}})
        EXPECT_EQ(dropSecretParameters(c.query), c.kept) << c.query;
}
