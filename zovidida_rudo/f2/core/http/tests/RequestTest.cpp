#include <gtest/gtest.h>

#include "f2/core/http/MultiPartData.h"
#include "f2/core/http/Request.h"

namespace F2::core::http {
namespace {

TEST(HeaderListTest, SetHeaderReplacesFirstOfName)
{
    HeaderList headers;
    headers.addHeader("Content-Type", "text/html");
    headers.addHeader("X-Tag", "one");
    headers.addHeader("x-tag", "two");
    headers.setHeader("content-type", "application/json");
    headers.setHeader("X-TAG", "changed");
    headers.setHeader("", "ignored");
    headers.setHeader("New", "v");
    ASSERT_EQ(headers.getHeadersCount(), 4u);
    EXPECT_EQ(headers.getHeader(0), Header("Content-Type", "application/json"));
    EXPECT_EQ(headers.getHeader(1), Header("X-Tag", "changed"));
    EXPECT_EQ(headers.getHeader(2), Header("x-tag", "two"));
    EXPECT_EQ(headers.getHeaderValue("x-tag"), "changed");
    EXPECT_TRUE(headers.hasHeader("NEW"));
    EXPECT_FALSE(headers.hasHeader("missing"));

    EXPECT_TRUE(Header("", "").isEmpty());
    EXPECT_FALSE(Header("a", "").isEmpty());
    EXPECT_TRUE(Header("", "").hasSameName(""));
    EXPECT_FALSE(Header("ab", "").hasSameName("abc"));
}

TEST(RequestTest, DefaultsAndHeaders)
{
    Request request(URL("https://example.com/api"));
    EXPECT_EQ(request.getMaxRedirects(), 0u);
    EXPECT_TRUE(request.getResponseCompressionAllowed());
    EXPECT_FALSE(request.getForceDisableCaching());
    EXPECT_FALSE(request.getSuppressCredentials());
    EXPECT_EQ(request.getConnectionTimeout(), 30000);
    EXPECT_EQ(request.getURL().getHost(), "example.com");

    request.addHeader("Accept", "a");
    request.addHeader("accept", "b");
    request.setHeader("ACCEPT", "c");
    EXPECT_EQ(request.getHeader("accept"), "c");
    EXPECT_EQ(request.getHeaders().getHeadersCount(), 2u);
}

TEST(MultiPartDataTest, PartsKeepBytesDeviceAndHeaders)
{
    MultiPartData data;
    MultiPartData::Part part;
    part.setBody(io::ByteArray::fromString("abc"));
    part.setBody(reinterpret_cast<io::IODevice*>(&data)); // only stored, never used here
    part.setContentType("text/plain");
    part.setContentDisposition("form-data; name=\"f\"");
    part.setContentType("image/png");
    data.append(part);
    data.append(MultiPartData::Part());
    ASSERT_EQ(data.getPartsCount(), 2u);
    EXPECT_EQ(data.getPart(0).getBodyData().toStdString(), "abc");
    EXPECT_NE(data.getPart(0).getIODevice(), nullptr);
    EXPECT_EQ(data.getPart(0).getHeaderList().getHeadersCount(), 2u);
    EXPECT_EQ(data.getPart(0).getHeaderList().getHeaderValue("content-type"), "image/png");
    EXPECT_EQ(data.getPart(1).getIODevice(), nullptr);
}

} // namespace
} // namespace F2::core::http
