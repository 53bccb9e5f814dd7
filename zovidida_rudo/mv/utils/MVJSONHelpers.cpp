#include "mv/utils/MVJSONHelpers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace F2 {

std::string MVJSONHelpers::toString(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace F2
