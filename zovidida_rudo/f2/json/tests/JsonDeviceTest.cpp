#include <string>

#include <gtest/gtest.h>

#include "f2/json/JsonSerialization.h"
#include "mv/io/MemoryFileDevice.h"

using namespace F2::json;
using F2::io::IODevice;

namespace {

JsonValue sample()
{
    JsonValue list = JsonValue::Array();
    for (int i = 0; i < 1500; ++i)
        list.addArrayMember(JsonValue::Object({{"id", 9007199254740993ull + static_cast<unsigned>(i)}, {"name", "item " + std::to_string(i)}}));
    return JsonValue::Object({{"list", list}, {"done", true}});
}

} // namespace

TEST(JsonDeviceTest, WritesAndReadsThroughADevice)
{
    F2::io::MemoryFileDevice device;
    ASSERT_TRUE(device.open("memory", IODevice::OpenMode(IODevice::Read) | IODevice::Write));
    ASSERT_TRUE(device.write("prefix", 6) == 6);

    const JsonValue value = sample();
    EXPECT_FALSE(serializeJSON(&device, value, true));
    ASSERT_TRUE(device.seek(6));

    bool ok = false;
    std::string error;
    JsonValue back = deserializeJSON(&device, &ok, &error);
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(back, value);
}

TEST(JsonDeviceTest, DeviceErrorsAndClosedDevices)
{
    F2::io::MemoryFileDevice device;
    ASSERT_TRUE(device.open("memory", IODevice::OpenMode(IODevice::Read) | IODevice::Write));
    device.write("{\"a\": [1, 2", 11);
    device.seek(0);
    bool ok = true;
    std::string error;
    EXPECT_TRUE(deserializeJSON(&device, &ok, &error).isNull());
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Failed to parse input JSON: Missing a comma or ']' after an array element.");

    // A closed device reads as an empty document and refuses writes.
    F2::io::MemoryFileDevice closed;
    deserializeJSON(&closed, &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Failed to parse input JSON: The document is empty.");
    EXPECT_TRUE(serializeJSON(&closed, JsonValue(1), false));
}

TEST(JsonDeviceTest, ByteArrays)
{
    F2::io::ByteArray bytes = serializeJSON(JsonValue::Object({{"a", 1}}), false);
    EXPECT_EQ(bytes.toStdString(), R"({"a":1})");
    EXPECT_EQ(deserializeJSON(bytes), JsonValue::Object({{"a", 1}}));

    bool ok = true;
    std::string error = "kept";
    EXPECT_TRUE(deserializeJSON(F2::io::ByteArray(), &ok, &error).isNull());
    EXPECT_TRUE(ok);
    EXPECT_EQ(error, "kept");

    F2::io::ByteArray target = F2::io::ByteArray::fromString("x");
    ByteArrayOutputStream stream(&target);
    serializeJSON(&stream, JsonValue::Array({true}), false);
    EXPECT_EQ(target.toStdString(), "x[true]");
}
