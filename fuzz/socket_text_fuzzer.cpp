// The socket text form of a record with fuzzed name and data: the text is JSON, "name" is
// the name, and "msg" is the data parsed when that is one JSON value, else the data itself.
#include <cstdint>
#include <cstring>
#include <string>

#include <rapidjson/document.h>

#include "command/JSONMsgData.h"
#include "model/ModelMessages.h"
#include "mv/utils/MVJSONHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    // Name up to the first 0xFF byte, data after it.
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    const size_t cut = input.find('\xFF');
    const std::string name = cut == std::string::npos ? std::string() : input.substr(0, cut);
    const std::string data = cut == std::string::npos ? input : input.substr(cut + 1);

    const std::string text = F2::JSONMsgData(F2::toMsg(name, data, "", 0)).toString();
    // Read the sent text back exactly: the default number reading may land one unit off a
    // long number's shortest form, which would fail the comparison below for no fault of ours.
    rapidjson::Document out;
    out.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (out.HasParseError() || !out.IsObject() || !out.HasMember("name") || !out.HasMember("msg"))
        __builtin_trap();
    if (std::string(out["name"].GetString(), out["name"].GetStringLength()) != name)
        __builtin_trap();
    const rapidjson::Value& msg = out["msg"];
    rapidjson::Document parsed;
    parsed.Parse<rapidjson::kParseIterativeFlag>(data.data(), data.size());
    if (msg.IsString() && std::string(msg.GetString(), msg.GetStringLength()) == data)
        return 0; // sent as text: not one JSON value, or nested too deep to send as one
    if (parsed.HasParseError())
        __builtin_trap();
    if (F2::MVJSONHelpers::toString(msg) != F2::MVJSONHelpers::toString(parsed))
        __builtin_trap();
    return 0;
}
