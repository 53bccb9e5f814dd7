#include <gtest/gtest.h>

#include <vector>

#include "f2/core/http/HeaderList.h"
#include "f2/core/http/IResponse.h"

namespace F2::core::http {
namespace {

TEST(HeaderListTest, KeepsOrderAndFindsFirstIgnoringCase)
{
    HeaderList headers;
    headers.addHeader("Content-Type", "text/html");
    headers.addHeader(Header("", "dropped"));
    headers.addHeader("", "dropped");
    headers.addHeader(Header("content-type", "second"));
    headers.addHeader("X-Empty", "");
    EXPECT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers.getHeaderValue("CONTENT-TYPE"), "text/html");
    EXPECT_EQ(headers.getHeaderValue("content-typ"), "");
    EXPECT_EQ(headers.getHeaderValue("missing"), "");
    std::vector<std::string> names;
    for (const Header& header : headers)
        names.push_back(header.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Content-Type", "content-type", "X-Empty"}));
}

TEST(IResponseTest, NetworkErrorValuesAreStable)
{
    EXPECT_EQ(IResponse::NoError, 0);
    EXPECT_EQ(IResponse::BadURL, 1);
    EXPECT_EQ(IResponse::SSLHandshakeFailed, 8);
    EXPECT_EQ(IResponse::HTTPError, 13);
}

} // namespace
} // namespace F2::core::http
