#include "command/JSONMsgData.h"

#include <chrono>
#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "model/ModelMessages.h"
#include "mv/utils/MVJSONHelpers.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

// Deeper texts would exhaust the stack of the recursive writer; they are not requests the
// client builds, so they travel as a string.
constexpr int kMaxDepth = 512;

bool withinDepth(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

int64_t monotonicMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const rapidjson::Value* firstMember(const rapidjson::Value& object, const char* key)
{
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (it->name.IsString() && std::string_view(it->name.GetString(), it->name.GetStringLength()) == key)
            return &it->value;
    return nullptr;
}

} // namespace

JSONMsgData::JSONMsgData(std::shared_ptr<MVMessageData> record) : m_record(std::move(record)) {}

std::string JSONMsgData::toString() const
{
    if (!m_record) {
        GetLogger()->error("Socket text: no record to write");
        return {};
    }
    rapidjson::Document document;
    document.SetObject();
    auto& allocator = document.GetAllocator();
    const MVMessageData& record = *m_record;
    document.AddMember("name", rapidjson::Value(record.name.data(), static_cast<rapidjson::SizeType>(record.name.size()), allocator), allocator);
    document.AddMember("request_id", rapidjson::Value(record.id.data(), static_cast<rapidjson::SizeType>(record.id.size()), allocator), allocator);
    document.AddMember("local_time", rapidjson::Value(static_cast<int64_t>(monotonicMilliseconds())), allocator);

    rapidjson::Document body(&allocator);
    bool parsed = withinDepth(record.content) &&
                  !body.Parse<kParseFlags>(record.content.data(), record.content.size()).HasParseError();
    if (parsed) {
        // A number the reader took in but the writer cannot spell again (out of a double's
        // range) would make the whole text unreadable: such data goes as text.
        const std::string again = MVJSONHelpers::toString(body);
        rapidjson::Document check;
        parsed = !check.Parse<kParseFlags>(again.data(), again.size()).HasParseError();
    }
    if (parsed) {
        rapidjson::Value msg(body, allocator);
        document.AddMember("msg", msg, allocator);
    } else {
        document.AddMember("msg", rapidjson::Value(record.content.data(), static_cast<rapidjson::SizeType>(record.content.size()), allocator), allocator);
    }
    return MVJSONHelpers::toString(document);
}

std::shared_ptr<JSONMsgData> JSONMsgData::fromString(const std::string& text)
{
    if (!withinDepth(text))
        return {};
    rapidjson::Document document;
    document.Parse<kParseFlags>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return {};
    const rapidjson::Value* name = firstMember(document, "name");
    const rapidjson::Value* msg = firstMember(document, "msg");
    if (!name || !msg || !name->IsString())
        return {};
    std::string requestId;
    if (const rapidjson::Value* id = firstMember(document, "request_id"); id && id->IsString())
        requestId.assign(id->GetString(), id->GetStringLength());
    uint32_t status = 2000;
    if (const rapidjson::Value* code = firstMember(document, "status"); code && code->IsInt())
        status = static_cast<uint32_t>(code->GetInt()); // the code field is unsigned; -1 wraps as the key map does
    // A number the reader took in but the writer cannot spell again (out of a double's range)
    // would hand on text that is not JSON: such a reply is refused whole.
    std::string data = MVJSONHelpers::toString(*msg);
    rapidjson::Document check;
    if (check.Parse<kParseFlags>(data.data(), data.size()).HasParseError())
        return {};
    return std::make_shared<JSONMsgData>(toLocalMsg(std::string(name->GetString(), name->GetStringLength()),
                                                    std::move(data), requestId, status));
}

} // namespace F2
